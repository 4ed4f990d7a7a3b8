#!/usr/bin/env python3
"""qov-pack.exe as built carries its application manifest, read by wrestool
without running it (the 32-bit build cannot run here): asInvoker, so that
Windows never asks to elevate a program it takes for an installer, and the
systems from Windows 7 to 11.
Usage: test_packager_manifest.py QOV_PACK_EXE"""
import sys
import unittest

from windows_image import WINDOWS_7_TO_11, manifest_settings, manifest_text, resources

QOV_PACK = sys.argv[1]


class PackagerManifest(unittest.TestCase):
    def test_manifest(self):
        self.assertEqual(resources(QOV_PACK, '--type=24'), [(24, 1, 1033)])
        self.assertEqual(manifest_settings(manifest_text(QOV_PACK)),
                         (('asInvoker', 'false'), WINDOWS_7_TO_11, [], None))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
