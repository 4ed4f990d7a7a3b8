#!/usr/bin/env python3
"""Packages that carry their runtime (qov-pack --bundle-runtime, with an image
the JDK's jlink makes), run where no other Java is reachable
(run_without_java.sh): the first start unpacks the runtime into the user's
cache, later ones load it from there; a damaged file is found and the runtime
unpacked again; a cache folder others could write is refused; two first
starts at once leave one runtime; runtimes no package used for long, and
unpacks cut short, are removed.
Usage: test_bundled_runtime.py QOV_PACK LAUNCHER JAVAC"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

from launcher_fixtures import MESSAGES, compile_java, environment, files_under, qov_pack

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
WITHOUT_JAVA = str(Path(__file__).with_name('run_without_java.sh'))
work = packages = None

MAIN = '''
package app;
public class Main {
  public static void main(String[] args) {
    System.out.println("ran on " + System.getProperty("java.home"));
  }
}
'''


def setUpModule():
    global work, packages
    work = Path(tempfile.mkdtemp(prefix='qov-bundled-runtime-test-'))
    jdk = Path(JAVAC).resolve().parents[1]
    image = work / 'image'
    subprocess.run([jdk / 'bin' / 'jlink', '--add-modules', 'java.base', '--strip-debug', '--no-header-files',
                    '--no-man-pages', '--output', image], check=True, capture_output=True)
    (work / 'src' / 'app').mkdir(parents=True)
    (work / 'src' / 'app' / 'Main.java').write_text(MAIN)
    classes = files_under(compile_java(JAVAC, work / 'src', work / 'classes'))
    with zipfile.ZipFile(work / 'app.jar', 'w') as jar:
        for name, data in classes.items():
            jar.writestr(name, data)
    packages = {layout: qov_pack(QOV_PACK, LAUNCHER, work / f'app-{layout}', work / 'app.jar', 'app.Main',
                                 '--bundle-runtime', image, *options)
                for layout, options in (('default', ()), ('flat', ('--flat',)))}


def tearDownModule():
    shutil.rmtree(work)


class BundledRuntime(unittest.TestCase):
    serial = 0

    def setUp(self):
        BundledRuntime.serial += 1
        self.cache = work / f'cache{BundledRuntime.serial}'
        self.runtimes = self.cache / 'qov' / 'runtimes'

    def start(self, package=None, trace=True):
        return subprocess.Popen([WITHOUT_JAVA, str(package or packages['default'])], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE,
                                env=environment(XDG_CACHE_HOME=str(self.cache), **({'QOV_TRACE': '1'} if trace else {})))

    def launch(self, package=None, trace=True):
        run = self.start(package, trace)
        out, err = run.communicate(timeout=120)
        return subprocess.CompletedProcess(run.args, run.returncode, out, err)

    def home(self):
        [home] = self.runtimes.iterdir()
        return home

    def assertRanOnItsRuntime(self, result):
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors='replace'))
        self.assertEqual(result.stdout.decode(), f'ran on {self.home()}\n')

    def test_first_start_unpacks_and_later_starts_load_it(self):
        for layout, package in packages.items():
            with self.subTest(layout=layout):
                shutil.rmtree(self.cache, ignore_errors=True)
                first = self.launch(package)
                self.assertRanOnItsRuntime(first)
                self.assertRegex(first.stderr, rb'runtime b: unpacked into .* in \d+ ms')
                second = self.launch(package)
                self.assertRanOnItsRuntime(second)
                self.assertNotIn(b'unpacked', second.stderr)
                self.assertIn(b'runtime b: ' + str(self.home()).encode() + b'/: whole', second.stderr)
                quiet = self.launch(package, trace=False)
                self.assertEqual((quiet.stdout, quiet.stderr), (second.stdout, b''))

    def test_damaged_file_is_unpacked_again(self):
        def flip_a_byte(path):
            data = bytearray(path.read_bytes())
            data[len(data) // 2] ^= 0xFF
            path.write_bytes(data)

        def touch(path):
            os.utime(path, (time.time() + 5, time.time() + 5))

        def flip_a_byte_behind_its_time(path):
            before = path.stat()
            flip_a_byte(path)
            os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns))

        def as_records_were(path):
            # Records of earlier launchers hold no change time: read as they are, checked once, written anew.
            path.write_text(''.join(' '.join(line.split(' ')[:3] + line.split(' ')[4:])
                                    for line in path.read_text().splitlines(keepends=True)))

        cases = (('a byte changed', 'lib/modules', flip_a_byte, True),
                 ('a byte changed, its time put back', 'lib/server/libjvm.so', flip_a_byte_behind_its_time, True),
                 ('a file removed', 'release', Path.unlink, True),
                 ('a file touched, its bytes the same', 'lib/modules', touch, False),
                 ('a record of an earlier launcher', '.qov-unpacked', as_records_were, False))
        self.assertRanOnItsRuntime(self.launch())
        for what, name, damage, unpacked in cases:
            with self.subTest(what):
                damage(self.home() / name)
                result = self.launch()
                self.assertRanOnItsRuntime(result)
                found = f'runtime b: {self.home() / name} is damaged: unpacked again'.encode()
                self.assertEqual(found in result.stderr, unpacked, result.stderr.decode())
                record = (self.home() / '.qov-unpacked').read_text().splitlines()
                self.assertEqual({len(line.split(' ', 5)) for line in record}, {6}, record)

    def test_cache_folder_others_could_write_is_refused(self):
        self.assertRanOnItsRuntime(self.launch())
        home = self.home()
        for folder in (home, self.runtimes):
            with self.subTest(folder=folder.name):
                os.chmod(folder, 0o777)
                result = self.launch(trace=False)
                os.chmod(folder, 0o700)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout.decode(),
                                 f'{MESSAGES[2]}\n{folder} is writable by users other than its owner\n')

    def test_two_first_starts_at_once_leave_one_runtime(self):
        runs = [self.start(trace=False) for _ in range(2)]
        for run in runs:
            out, err = run.communicate(timeout=120)
            self.assertEqual((run.returncode, err), (0, b''))
        self.assertEqual(len(list(self.runtimes.iterdir())), 1, list(self.runtimes.iterdir()))
        self.assertRanOnItsRuntime(self.launch())

    def test_unused_runtimes_and_cut_short_unpacks_are_removed(self):
        self.runtimes.mkdir(parents=True)
        old, recent = 'a' * 32, 'b' * 32
        month_ago = time.time() - 31 * 24 * 3600
        for name in (old, recent):
            (self.runtimes / name / 'lib').mkdir(parents=True)
            (self.runtimes / name / '.qov-unpacked').write_text('')
        os.utime(self.runtimes / old / '.qov-unpacked', (month_ago, month_ago))
        cut_short = self.runtimes / (old + '.4242.tmp')
        (cut_short / 'bin').mkdir(parents=True)
        os.utime(cut_short, (month_ago, month_ago))
        (self.runtimes / 'not-a-runtime').mkdir()
        self.assertEqual(self.launch().returncode, 0)
        left = sorted(p.name for p in self.runtimes.iterdir())
        self.assertEqual(len(left), 3, left)
        self.assertIn(recent, left)
        self.assertIn('not-a-runtime', left)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
