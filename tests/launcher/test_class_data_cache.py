#!/usr/bin/env python3
"""The class-data cache of a flat package, on the runtime the fixtures name
(the JDK of javac, or QOV_TEST_JAVA_HOME): the first run writes the archive
into the user's cache and later runs map it; a changed package or another
runtime gets its own; concurrent first runs leave a whole archive; a cache
folder that others could write is refused; Java 8 and 11 run without it.
Usage: test_class_data_cache.py QOV_PACK LAUNCHER JAVAC"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from launcher_fixtures import Runtime, compile_java, environment, files_under, write_package

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
work = runtime = classes = None

MAIN = '''
package app;
public class Main {
  public static void main(String[] args) {
    System.out.println("ran " + new java.util.concurrent.ConcurrentSkipListSet<String>().size());
    if (args.length > 0) System.exit(Integer.parseInt(args[0]));
  }
}
'''
# What -Xlog:class+load says of a class the runtime mapped from the dynamic archive.
FROM_ARCHIVE = re.compile(rb'app\.Main source: shared objects file \(top\)')


def setUpModule():
    global work, runtime, classes
    work = Path(tempfile.mkdtemp(prefix='qov-class-data-test-'))
    runtime = Runtime(JAVAC, shared=[work])
    (work / 'src' / 'app').mkdir(parents=True)
    (work / 'src' / 'app' / 'Main.java').write_text(MAIN)
    classes = files_under(runtime.compile(work / 'src', work / 'classes'))


def tearDownModule():
    shutil.rmtree(work)


class ClassDataCache(unittest.TestCase):
    serial = 0

    def setUp(self):
        ClassDataCache.serial += 1
        self.folder = work / f'case{ClassDataCache.serial}'
        self.cache = self.folder / 'cache'
        self.folder.mkdir()

    def package(self, name='app', extra=None, library=None):
        """A flat package: the application's classes at the top of the archive."""
        configuration = ['mainclass app.Main', 'layout flat', 'classdatacache on',
                         f'jvmdll {library or runtime.library}', 'jre_order c']
        return write_package(self.folder / name, Path(LAUNCHER).read_bytes(), {**classes, **(extra or {})},
                             configuration)

    def launch(self, package, *args, trace=True):
        env = environment(XDG_CACHE_HOME=str(self.cache))
        if runtime.version >= 9:  # Java 8 knows no -Xlog and would not start
            env['JAVA_TOOL_OPTIONS'] = '-Xlog:class+load'
        if trace:
            env['QOV_TRACE'] = '1'
        return subprocess.run([*runtime.runner, str(package), *args], capture_output=True, env=env, timeout=120,
                              cwd=work)

    def archives(self):
        folder = self.cache / 'qov' / 'class-data'
        return sorted(p.name for p in folder.iterdir()) if folder.is_dir() else []

    def assertRan(self, result, status=0):
        self.assertEqual(result.returncode, status, result.stderr.decode(errors='replace'))
        self.assertIn(b'ran 0', result.stdout)

    def requireDynamicArchives(self):
        if runtime.version < 13:
            self.skipTest(f'Java {runtime.version} writes no dynamic archives')

    def test_first_run_writes_and_later_runs_map_it(self):
        self.requireDynamicArchives()
        # Both ways a run ends: main returns, main calls System.exit.
        for ending in ((), ('3',)):
            with self.subTest(ending=ending):
                shutil.rmtree(self.cache, ignore_errors=True)
                package = self.package()
                first = self.launch(package, *ending)
                self.assertRan(first, int(ending[0]) if ending else 0)
                self.assertNotRegex(first.stdout, FROM_ARCHIVE)
                self.assertIn(b'this run writes', first.stderr)
                self.assertRegex(first.stderr, rb'class-data cache: archive .*\.jsa created')
                self.assertEqual(len(self.archives()), 1, self.archives())
                self.assertTrue(self.archives()[0].endswith('.jsa'))
                second = self.launch(package, *ending)
                self.assertRan(second, int(ending[0]) if ending else 0)
                self.assertRegex(second.stdout, FROM_ARCHIVE)
                self.assertRegex(second.stderr, rb'class-data cache: Java \d+, archive .* used')

    def test_changed_package_replaces_its_archive_and_another_runtime_keeps_its_own(self):
        self.requireDynamicArchives()
        package = self.package()
        self.assertRan(self.launch(package))
        [before] = self.archives()
        self.package(extra={'app/added.txt': b'new'})  # the same path, another package
        self.assertRan(self.launch(package))
        [after] = self.archives()
        self.assertNotEqual(after, before)
        self.assertEqual(after[:16], before[:16])  # the same owner: the package at its path on this runtime
        self.assertRegex(self.launch(package).stdout, FROM_ARCHIVE)
        # The runtime's library by another path (a link), as another runtime would be.
        other = self.folder / 'runtime' / 'lib' / 'server'
        other.mkdir(parents=True)
        (other.parent.parent / 'release').write_text(f'JAVA_VERSION="{runtime.version}"\n')
        (other / 'libjvm.so').symlink_to(runtime.library)
        self.assertRan(self.launch(self.package('other', library=other / 'libjvm.so')))
        self.assertEqual(len(self.archives()), 2, self.archives())
        self.assertIn(after, self.archives())

    def test_concurrent_first_runs_leave_one_whole_archive(self):
        self.requireDynamicArchives()
        package = self.package()
        env = environment(XDG_CACHE_HOME=str(self.cache))
        runs = [subprocess.Popen([*runtime.runner, str(package)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 env=env, cwd=work) for _ in range(4)]
        for run in runs:
            out, err = run.communicate(timeout=120)
            self.assertEqual((run.returncode, out, err), (0, b'ran 0\n', b''))
        self.assertEqual(len(self.archives()), 1, self.archives())
        self.assertRegex(self.launch(package).stdout, FROM_ARCHIVE)

    def test_quiet_without_the_trace(self):
        self.requireDynamicArchives()
        package = self.package()
        env = environment(XDG_CACHE_HOME=str(self.cache))
        for _ in range(2):
            result = subprocess.run([*runtime.runner, str(package)], capture_output=True, env=env, timeout=120,
                              cwd=work)
            self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b'ran 0\n', b''))

    def test_cache_folder_others_could_write_is_refused(self):
        self.requireDynamicArchives()
        (self.cache / 'qov' / 'class-data').mkdir(parents=True)
        os.chmod(self.cache / 'qov', 0o777)
        result = self.launch(self.package())
        self.assertRan(result)
        self.assertIn(b'class-data cache: refused: ' + str(self.cache / 'qov').encode() +
                      b' is writable by users other than its owner', result.stderr)
        self.assertEqual(self.archives(), [])

    def test_older_java_runs_without_it(self):
        if runtime.version >= 13:
            self.skipTest(f'Java {runtime.version} writes dynamic archives')
        result = self.launch(self.package())
        self.assertRan(result)
        # Debian's Java 8 has no release file to tell its version by; its 11 has one.
        self.assertRegex(result.stderr, rb'class-data cache: off: (Java \d+ writes no dynamic archives|'
                                        rb'no release file tells the Java version)')
        self.assertEqual(self.archives(), [])


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
