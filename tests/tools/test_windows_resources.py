#!/usr/bin/env python3
"""Icons, version details and the application manifest that the packager writes
into the Windows launcher image, read back by readers of their own: icoutils' wrestool lists and
extracts the resources, objdump reads the headers, and the layout, checksum
and version resource are checked here from the raw bytes. Every package
still lists as a ZIP archive and runs under Wine up to the runtime it is
configured for. The packager runs on this host; only the packages run under
Wine. Damaged icons are refused, and each option's manifest is read back, by
test_qov_pack.py.
Usage: test_windows_resources.py QOV_PACK LAUNCHER OBJDUMP RECORDING_RUNTIME APP_JAR LIB_JAR [RUNNER...]"""
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'launcher'))
from launcher_fixtures import MESSAGES, LaunchAssertions, environment, run, wine_path as native  # noqa: E402
from windows_image import WINDOWS_7_TO_11, archive_start, bitmap, check_layout, icon_images, ico, manifest_settings, \
    manifest_text, png, resources, version_strings  # noqa: E402

QOV_PACK, LAUNCHER, OBJDUMP, RECORDING_RUNTIME, APP_JAR, LIB_JAR = sys.argv[1:7]
RUNNER = sys.argv[7:]
MAIN_CLASS = 'com.example.hello.Main'


def output(*command):
    return subprocess.run([*map(str, command)], capture_output=True, check=True).stdout


class WindowsResources(LaunchAssertions, unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix='qov-resources-test-'))
        self.launcher = Path(LAUNCHER).read_bytes()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def pack(self, name, *options):
        package = self.dir / name
        result = run(QOV_PACK, '--main-jar', APP_JAR, '--lib', LIB_JAR, '--main-class', MAIN_CLASS,
                     '--target', 'windows-x64', '--launcher', LAUNCHER,
                     '--jvmdll', native(RECORDING_RUNTIME), *map(str, options), '-o', package)
        self.assertEqual((result.returncode, result.stderr), (0, b''))
        return package

    def test_icons_and_version_details(self):
        western = {'FileDescription': 'Grüße aus Köln', 'ProductName': 'Café Ünïcode', 'CompanyName': 'Müller & Søn',
                   'FileVersion': '1.2.3', 'ProductVersion': '2024.1 beta', 'LegalCopyright': '© 2024 Müller',
                   'OriginalFilename': 'hello.exe'}
        # (what, icon images as (size, data), version texts, numeric file and product versions)
        cases = [
            ('small icon', [(16, bitmap(16))], {}, None),
            ('large icon', [(256, png(256))], {}, None),
            ('several images', [(16, bitmap(16)), (32, bitmap(32)), (48, png(48)), (256, png(256))], {}, None),
            ('non-ASCII version texts, no icon', None, western, ((1, 2, 3, 0), (0, 0, 0, 0))),
            ('icon and four-number versions', [(32, bitmap(32))],
             {'FileVersion': '10.0.19041.1', 'ProductVersion': '65535.0'}, ((10, 0, 19041, 1), (65535, 0, 0, 0))),
        ]
        original = [s for s in check_layout(self, self.launcher) if s[4]]
        data_start, data_end = min(s[3] for s in original), max(s[3] + s[4] for s in original)
        strings = resources(LAUNCHER, '--type=6')
        self.assertEqual(strings, [(6, 1, 1033), (6, 1, 2052)])
        launcher_strings = [output('wrestool', '-x', '--raw', '--type=6', f'--language={language}', LAUNCHER)
                            for language in (1033, 2052)]
        for what, images, texts, versions in cases:
            with self.subTest(what):
                options = []
                if images:
                    (self.dir / 'app.ico').write_bytes(ico(images))
                    options += ['--icon', self.dir / 'app.ico']
                for key, text in texts.items():
                    options += ['--version-info', f'{key}={text}']
                package = self.pack('app.exe', *options)
                data = package.read_bytes()
                image = data[:archive_start(data)]

                sections = check_layout(self, image)
                self.assertEqual([s[0] for s in sections][-1], '.rsrc')
                headers = output(OBJDUMP, '-p', package).decode()
                self.assertIn('file format pei-x86-64', headers)
                self.assertRegex(headers, r'Entry 2 [0-9a-f]+ [0-9a-f]+ Resource Directory \[\.rsrc\]')
                added = sections[-1]
                self.assertEqual(image[data_start:data_end], self.launcher[data_start:data_end], 'no section moves')
                self.assertEqual(added[3], data_end, 'the resources follow the sections')
                self.assertEqual(image[added[3] + added[4]:], self.launcher[data_end:], 'the symbol table follows them')

                listed = resources(package)
                expected = [(6, 1, 1033), (6, 1, 2052), (24, 1, 1033)]
                if images:
                    expected += [(3, i + 1, 0) for i in range(len(images))] + [(14, 1, 0)]
                if texts:
                    expected += [(16, 1, 1033)]
                self.assertEqual(sorted(listed), sorted(expected))
                carried_strings = [output('wrestool', '-x', '--raw', '--type=6', f'--language={language}', package)
                                   for language in (1033, 2052)]
                self.assertEqual(carried_strings, launcher_strings, 'the message tables stay as they were')
                if images:
                    extracted = output('wrestool', '-x', '--type=14', package)
                    self.assertEqual(icon_images(extracted), [(s % 256, s % 256, d) for s, d in images])
                if texts:
                    carried, file_version, product_version = version_strings(
                        output('wrestool', '-x', '--raw', '--type=16', package))
                    self.assertEqual(carried, texts)
                    self.assertEqual((file_version, product_version), versions)
                self.assertEqual(manifest_settings(manifest_text(package)),
                                 (('asInvoker', 'false'), WINDOWS_7_TO_11, [], None))

                # unzip warns of the image in front of the archive (status 1) and lists it whole.
                listing = subprocess.run(['unzip', '-l', package], capture_output=True, text=True)
                self.assertIn(listing.returncode, (0, 1), listing.stderr)
                self.assertIn('libs/greeting.jar', listing.stdout)
                with zipfile.ZipFile(package) as archive:
                    self.assertIn(f'{len(archive.namelist())} files', listing.stdout)

                # Starts, reads its configuration and reaches the runtime it names.
                log = self.dir / 'options.txt'
                log.unlink(missing_ok=True)
                result = run(package, env=environment(QOV_FAKE_RUNTIME_LOG=native(log)), runner=RUNNER)
                self.assertMessage(result, 4, MESSAGES[4])
                self.assertIn(f'option -Djava.class.path={native(package)}', log.read_text().splitlines())

    def test_the_same_inputs_give_the_same_bytes(self):
        (self.dir / 'app.ico').write_bytes(ico([(16, bitmap(16)), (256, png(256))]))
        options = ['--icon', self.dir / 'app.ico', '--version-info', 'ProductName=Hello',
                   '--version-info', 'FileVersion=1.0']
        self.assertEqual(self.pack('first.exe', *options).read_bytes(), self.pack('second.exe', *options).read_bytes())


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
