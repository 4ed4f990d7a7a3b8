#!/usr/bin/env python3
"""The class-data cache of a flat package, on the runtime the fixtures name
(the JDK of javac, or QOV_TEST_JAVA_HOME): the first run records its
classes and starts a process of its own that writes the archive into the
user's cache; later runs map it; a changed package or another runtime gets
its own; concurrent first runs leave one whole archive; a first run that
cannot start that process leaves the mark of a failed dump; a cache folder
that others could write is refused; Java 8 and 11 run without it.
Usage: test_class_data_cache.py QOV_PACK LAUNCHER JAVAC"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from launcher_fixtures import EMULATOR, Runtime, compile_java, environment, files_under, write_package

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
work = runtime = classes = None
# Under a user-mode emulator without binfmt_misc (linux-aarch64's tests under
# qemu-aarch64-static) the kernel cannot run the executable again, so no
# process of its own can write the archive: the first run says so and leaves
# the mark of a failed dump, and no archive is ever written.
NO_WRITER = 'the kernel cannot run the emulated executable again: no archive is written' if EMULATOR else None

MAIN = '''
package app;
public class Main {
  public static void main(String[] args) throws Exception {
    String runs = System.getenv("RUNS_LOG");  // each run of main leaves a line
    if (runs != null) {
      java.nio.file.Files.write(java.nio.file.Paths.get(runs), "main\\n".getBytes(),
          java.nio.file.StandardOpenOption.CREATE, java.nio.file.StandardOpenOption.APPEND);
    }
    System.out.println("ran " + new java.util.concurrent.ConcurrentSkipListSet<String>().size());
    if (args.length > 0 && args[0].equals("temp-jar")) {
      loadFromTemporaryJar();
    } else if (args.length > 0 && args[0].equals("unrunnable")) {  // nothing can run the executable again
      new java.io.File(System.getProperty("qov.app.path")).setExecutable(false, false);
    } else if (args.length > 0) {
      System.exit(Integer.parseInt(args[0]));
    }
  }

  // As JRuby does: a class from a jar the run writes and deletes before it ends.
  static void loadFromTemporaryJar() throws Exception {
    java.nio.file.Path folder = java.nio.file.Files.createTempDirectory("qov-temp-jar");
    java.nio.file.Path jar = folder.resolve("temp.jar");
    try (java.util.jar.JarOutputStream out = new java.util.jar.JarOutputStream(java.nio.file.Files.newOutputStream(jar))) {
      for (String name : new String[] {"plugin/Temp.class", "plugin/TempBase.class"}) {
        out.putNextEntry(new java.util.jar.JarEntry(name));
        try (java.io.InputStream in = Main.class.getResourceAsStream("/" + name)) {
          byte[] buffer = new byte[4096];
          for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
        }
      }
    }
    try (java.net.URLClassLoader loader = new java.net.URLClassLoader(new java.net.URL[] {jar.toUri().toURL()}, null)) {
      System.out.println("from the temporary jar: " + loader.loadClass("plugin.Temp").getDeclaredConstructor().newInstance());
    }
    java.nio.file.Files.delete(jar);
    java.nio.file.Files.delete(folder);
  }
}
'''
# Two classes: the line of the one names the other by the number the list gives it.
TEMP = {'Temp': 'package plugin; public class Temp extends TempBase { public String toString() { return "temp"; } }\n',
        'TempBase': 'package plugin; public class TempBase {}\n'}
# What -Xlog:class+load says of a class the runtime mapped from an archive.
FROM_ARCHIVE = re.compile(rb'app\.Main source: shared objects file')


def setUpModule():
    global work, runtime, classes
    work = Path(tempfile.mkdtemp(prefix='qov-class-data-test-'))
    runtime = Runtime(JAVAC, shared=[work])
    (work / 'src' / 'app').mkdir(parents=True)
    (work / 'src' / 'app' / 'Main.java').write_text(MAIN)
    (work / 'src' / 'plugin').mkdir()
    for name, source in TEMP.items():
        (work / 'src' / 'plugin' / f'{name}.java').write_text(source)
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
        # A new file, as an installer writes one: the process that wrote the archive may still be ending.
        (self.folder / name).unlink(missing_ok=True)
        return write_package(self.folder / name, Path(LAUNCHER).read_bytes(), {**classes, **(extra or {})},
                             configuration)

    def launch(self, package, *args, trace=True):
        env = environment(XDG_CACHE_HOME=str(self.cache), RUNS_LOG=str(self.folder / 'runs.log'))
        if runtime.version >= 9:  # Java 8 knows no -Xlog and would not start
            env['JAVA_TOOL_OPTIONS'] = '-Xlog:class+load'
        if trace:
            env['QOV_TRACE'] = '1'
        return subprocess.run([*runtime.runner, str(package), *args], capture_output=True, env=env, timeout=120,
                              cwd=work)

    def archives(self):
        """The cache's files but the marks of checked archives, once the processes that write archives in the
        background have ended."""
        folder = self.cache / 'qov' / 'class-data'
        deadline = time.monotonic() + 60
        while folder.is_dir() and any(p.suffix == '.tmp' for p in folder.iterdir()) and time.monotonic() < deadline:
            time.sleep(0.05)
        return sorted(p.name for p in folder.iterdir() if p.suffix != '.checked') if folder.is_dir() else []

    def assertRan(self, result, status=0):
        self.assertEqual(result.returncode, status, result.stderr.decode(errors='replace'))
        self.assertIn(b'ran 0', result.stdout)

    def requireCachedRuntime(self):
        if runtime.version < 13:
            self.skipTest(f'Java {runtime.version} is older than the cache serves')

    def requireWriter(self):
        self.requireCachedRuntime()
        if NO_WRITER:
            self.skipTest(NO_WRITER)

    def test_a_writer_that_cannot_start_leaves_the_mark_of_a_failed_dump(self):
        self.requireCachedRuntime()
        package = self.package()
        # The writer is the executable run again: this run takes away its right to run; under an emulator
        # (NO_WRITER) no run can start it anyway.
        first = self.launch(package, *([] if NO_WRITER else ['unrunnable']))
        package.chmod(0o755)
        self.assertRan(first)
        self.assertIn(b'this run records the classes it loads', first.stderr)
        self.assertRegex(first.stderr, rb'no process could be started to write the archive; .*\.failed says so to '
                                       rb'later runs')
        [mark] = self.archives()
        self.assertTrue(mark.endswith('.failed'), mark)
        later = self.launch(package)
        self.assertRan(later)
        self.assertIn(b'the runtime could not write archive', later.stderr)
        self.assertNotIn(b'this run records', later.stderr)
        self.assertEqual(self.archives(), [mark])

    def test_first_run_writes_and_later_runs_map_it(self):
        self.requireWriter()
        # Both ways a run ends: main returns, main calls System.exit.
        for ending in ((), ('3',)):
            with self.subTest(ending=ending):
                shutil.rmtree(self.cache, ignore_errors=True)
                (self.folder / 'runs.log').unlink(missing_ok=True)
                package = self.package()
                first = self.launch(package, *ending)
                self.assertRan(first, int(ending[0]) if ending else 0)
                self.assertNotRegex(first.stdout, FROM_ARCHIVE)
                self.assertIn(b'this run records the classes it loads', first.stderr)
                self.assertIn(b'a process of its own writes the archive', first.stderr)
                self.assertEqual(len(self.archives()), 1, self.archives())
                self.assertTrue(self.archives()[0].endswith('.jsa'))
                # The process that wrote the archive ran no main.
                self.assertEqual((self.folder / 'runs.log').read_text(), 'main\n')
                second = self.launch(package, *ending)
                self.assertRan(second, int(ending[0]) if ending else 0)
                self.assertRegex(second.stdout, FROM_ARCHIVE)
                self.assertRegex(second.stderr, rb'class-data cache: Java \d+, archive .* used')

    def test_classes_of_a_jar_the_run_deleted_are_left_out_of_the_archive(self):
        self.requireWriter()
        package = self.package()
        first = self.launch(package, 'temp-jar')
        self.assertRan(first)
        self.assertIn(b'from the temporary jar: temp', first.stdout)
        [archive] = self.archives()
        self.assertTrue(archive.endswith('.jsa'), archive)
        second = self.launch(package, 'temp-jar')
        self.assertIn(b'from the temporary jar: temp', second.stdout)
        self.assertRegex(second.stdout, FROM_ARCHIVE)

    def test_a_failed_dump_keeps_later_runs_from_recording_for_a_day(self):
        self.requireWriter()
        package = self.package()
        first = self.launch(package)
        [archive] = self.archives()
        (self.cache / 'qov' / 'class-data' / archive).unlink()
        # The mark the writing process leaves when the runtime writes no archive.
        mark = self.cache / 'qov' / 'class-data' / archive.replace('.jsa', '.failed')
        mark.write_bytes(b'')
        later = self.launch(package)
        self.assertRan(later)
        self.assertIn(b'the runtime could not write archive', later.stderr)
        self.assertNotIn(b'this run records', later.stderr)
        day_ago = time.time() - 25 * 3600
        os.utime(mark, (day_ago, day_ago))
        next_day = self.launch(package)
        self.assertIn(b'this run records the classes it loads', next_day.stderr)
        self.assertFalse(mark.exists())
        self.assertRan(first)

    def test_a_damaged_archive_is_removed_and_written_again(self):
        self.requireWriter()

        def flip(fraction):  # 4 KiB of flipped bits, as a disk or a copy can leave
            def damage(data):
                at = int(len(data) * fraction) & ~4095
                return data[:at] + bytes(b ^ 0xFF for b in data[at:at + 4096]) + data[at + 4096:]
            return damage
        damages = [
            ('bits flipped at a quarter', flip(0.25)),
            ('bits flipped in the middle', flip(0.5)),
            ('bits flipped at three quarters', flip(0.75)),
            ('truncated', lambda data: data[:len(data) // 2]),
            ('header zeroed', lambda data: bytes(512) + data[512:]),
            ('random bytes', lambda data: os.urandom(len(data))),
        ]
        package = self.package()
        for what, damage in damages:
            with self.subTest(what):
                shutil.rmtree(self.cache, ignore_errors=True)
                self.assertRan(self.launch(package))
                [archive] = self.archives()
                path = self.cache / 'qov' / 'class-data' / archive
                checked = self.launch(package)  # the new archive is checked whole once
                self.assertRan(checked)
                self.assertIn(b'checked whole first', checked.stderr)
                self.assertIn(b'is whole; later runs map it unchecked', checked.stderr)
                self.assertIn(b'unchanged since it was checked whole', self.launch(package).stderr)
                data = path.read_bytes()
                path.chmod(0o600)
                path.write_bytes(damage(data))
                damaged = self.launch(package)
                self.assertRan(damaged)
                self.assertNotRegex(damaged.stdout, FROM_ARCHIVE)
                self.assertIn(b'removed, a later run writes it again', damaged.stderr)
                self.assertFalse(path.exists())
                self.assertIn(b'this run records the classes it loads', self.launch(package).stderr)
                self.assertIn(archive, self.archives())
                self.assertRegex(self.launch(package).stdout, FROM_ARCHIVE)

    def test_changed_package_replaces_its_archive_and_another_runtime_keeps_its_own(self):
        self.requireWriter()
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
        self.requireWriter()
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
        self.requireCachedRuntime()
        package = self.package()
        env = environment(XDG_CACHE_HOME=str(self.cache))
        for _ in range(2):
            result = subprocess.run([*runtime.runner, str(package)], capture_output=True, env=env, timeout=120,
                              cwd=work)
            self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b'ran 0\n', b''))

    def test_cache_folder_others_could_write_is_refused(self):
        self.requireCachedRuntime()
        (self.cache / 'qov' / 'class-data').mkdir(parents=True)
        os.chmod(self.cache / 'qov', 0o777)
        result = self.launch(self.package())
        self.assertRan(result)
        self.assertIn(b'class-data cache: refused: ' + str(self.cache / 'qov').encode() +
                      b' is writable by users other than its owner', result.stderr)
        self.assertEqual(self.archives(), [])

    def test_older_java_runs_without_it(self):
        if runtime.version >= 13:
            self.skipTest(f'Java {runtime.version} is served by the cache')
        result = self.launch(self.package())
        self.assertRan(result)
        # Debian's Java 8 has no release file to tell its version by; its 11 has one.
        self.assertRegex(result.stderr, rb'class-data cache: off: (Java \d+ is older than the cache serves|'
                                        rb'no release file tells the Java version)')
        self.assertEqual(self.archives(), [])


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
