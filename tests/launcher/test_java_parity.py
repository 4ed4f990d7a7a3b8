#!/usr/bin/env python3
"""A packaged application against `java -cp` over the same jars, on each
runtime named: quiet on standard error (on Java 24 and later with native
access denied), main's own thread as deep as -Xss makes java's, named by jps
and jcmd, class-data archives written and used by the options that ask for
them, and the heap sized as a share of memory.
Usage: test_java_parity.py QOV_PACK LAUNCHER JAVAC JAVA_HOME..."""
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from launcher_fixtures import APPS, compile_java, environment, files_under, qov_pack, write_jar, write_side_file

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
HOMES = [Path(home) for home in sys.argv[4:]]
work = jars = None


class Runtime:
    """A Java runtime home: its feature release, its java and tools, its library."""

    def __init__(self, home):
        self.home = home
        release = (home / 'release').read_text()
        version = re.search(r'JAVA_VERSION="(?:1\.)?(\d+)', release)[1]
        self.feature = int(version)
        self.library = next(home / below for below in ('lib/server/libjvm.so', 'jre/lib/amd64/server/libjvm.so')
                            if (home / below).is_file())

    def tool(self, name):
        return str(self.home / 'bin' / name)

    def __str__(self):
        return f'Java {self.feature} ({self.home})'


def setUpModule():
    global work, jars
    work = Path(tempfile.mkdtemp(prefix='qov-parity-test-'))
    classes = compile_java(JAVAC, APPS / 'parity' / 'src', work / 'classes', '--release', '8')
    everything = files_under(classes)
    jars = [write_jar(work / 'app.jar', {n: d for n, d in everything.items() if '/lib/' not in n}),
            write_jar(work / 'lib.jar', {n: d for n, d in everything.items() if '/lib/' in n})]


def tearDownModule():
    shutil.rmtree(work)


# A line of the runtime's own log ("[0.123s][warning][cds] ..."), which goes
# to standard output: what it could not archive differs between the two ways.
RUNTIME_LOG_LINE = re.compile(rb'^\[[\d.]+s\]\[\w+ *\]\[[\w,]+ *\].*\n', re.M)
SIZE = re.compile(rb'\d+ bytes')


def without_runtime_log(output):
    """Standard output less the runtime's log lines, archive sizes left out."""
    return SIZE.sub(b'N bytes', RUNTIME_LOG_LINE.sub(b'', output))


class JavaParity(unittest.TestCase):
    serial = 0
    packages = {}

    @staticmethod
    def folder(name):
        JavaParity.serial += 1
        return work / f'{name}{JavaParity.serial}'

    def package(self, runtime, options):
        """The runtime's one package, with the options in its side file: a class-data archive
        names the class path it was written for, so every run of a runtime is of the same file."""
        if runtime.home not in self.packages:
            folder = self.folder('app')
            folder.mkdir()
            self.packages[runtime.home] = qov_pack(QOV_PACK, LAUNCHER, folder / 'app.bin', jars[0],
                                                   'parity.Main', '--lib', jars[1], '--jvmdll', runtime.library,
                                                   '--jre-order', 'c')
        package = self.packages[runtime.home]
        write_side_file(package, ''.join(f'option {option}\n' for option in options))
        return package

    def commands(self, runtime, options):
        """The packaged command and the java -cp one, with the same options."""
        return [('packaged', [str(self.package(runtime, options))]),
                ('java', [runtime.tool('java'), *options, '-cp', ':'.join(map(str, jars)), 'parity.Main'])]

    def both(self, runtime, args, options=(), folder=None, java_options=None):
        """Runs both ways, each in a folder of its own below folder (kept between calls); java takes
        java_options where they differ."""
        folder = folder or self.folder('run')
        results = []
        for (how, command), (_, java) in zip(self.commands(runtime, list(options)),
                                             self.commands(runtime, list(java_options or options))):
            (folder / how).mkdir(parents=True, exist_ok=True)
            results.append(subprocess.run([*(java if how == 'java' else command), *args], cwd=folder / how,
                                          capture_output=True, env=environment(), timeout=120))
        return results

    def test_quiet_and_the_same_on_every_runtime(self):
        for runtime in map(Runtime, HOMES):
            with self.subTest(str(runtime)):
                # What a coming release makes the rule: native access that nobody enabled is refused.
                options = ['--illegal-native-access=deny'] if runtime.feature >= 24 else []
                packaged, java = self.both(runtime, ['greet'], options)
                self.assertEqual((packaged.returncode, packaged.stdout, packaged.stderr),
                                 (java.returncode, java.stdout, java.stderr))
                self.assertEqual((packaged.returncode, packaged.stderr), (0, b''))
                self.assertTrue(packaged.stdout.startswith(b'hello from a library on '), packaged.stdout)

    def test_mains_thread_has_the_stack_java_gives_it(self):
        # Interpreted frames only: compiled ones come and go with the compiler's timing.
        # (options, java's where they differ: its main thread leaves -XX:ThreadStackSize to the others)
        cases = [([], None), (['-Xss16m'], None), (['-XX:ThreadStackSize=8192'], ['-Xss8m'])]
        for runtime in map(Runtime, HOMES):
            for options, java_options in cases:
                with self.subTest(f'{runtime} {options}'):
                    packaged, java = self.both(runtime, ['depth'], ['-Xint', *options],
                                               java_options=['-Xint', *(java_options or options)])
                    depths = [int(result.stdout.split()[-1]) for result in (packaged, java)]
                    self.assertTrue(0.8 <= depths[0] / depths[1] <= 1.25, f'packaged {depths[0]}, java {depths[1]}')

    def test_tools_name_the_application(self):
        for runtime in map(Runtime, HOMES):
            with self.subTest(str(runtime)):
                command = [*self.commands(runtime, [])[0][1], 'wait', 'one']
                application = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                               stderr=subprocess.PIPE, env=environment(), cwd=work)
                try:
                    self.assertEqual(application.stdout.readline(), b'command parity.Main wait one\n')
                    listed = subprocess.run([runtime.tool('jps'), '-l'], capture_output=True, text=True, timeout=60)
                    self.assertIn(f'{application.pid} parity.Main', listed.stdout.splitlines())
                    version = subprocess.run([runtime.tool('jcmd'), 'parity.Main', 'VM.version'],
                                             capture_output=True, text=True, timeout=60)
                    self.assertEqual(version.returncode, 0, version.stdout + version.stderr)
                    self.assertIn(f'{application.pid}:', version.stdout)
                finally:
                    out, err = application.communicate(b'\n', timeout=60)
                self.assertEqual((application.returncode, out), (0, b'done\n'), err)

    def test_class_data_archives_are_written_and_used(self):
        log = '-Xlog:class+load=info:file=classes.log'
        # (first feature release that has them, the runs in order: options, the file each must leave)
        routes = [
            (13, [(['-XX:ArchiveClassesAtExit=app.jsa'], 'app.jsa'),
                  (['-XX:SharedArchiveFile=app.jsa', log], 'classes.log')]),
            (19, [(['-XX:SharedArchiveFile=auto.jsa', '-XX:+AutoCreateSharedArchive'], 'auto.jsa'),
                  (['-XX:SharedArchiveFile=auto.jsa', '-XX:+AutoCreateSharedArchive', log], 'classes.log')]),
            (10, [(['-Xshare:dump', '-XX:SharedArchiveFile=base.jsa'], 'base.jsa'),
                  (['-XX:SharedArchiveFile=base.jsa', log], 'classes.log')]),
            (25, [(['-XX:AOTCacheOutput=app.aot'], 'app.aot'), (['-XX:AOTCache=app.aot', log], 'classes.log')]),
            (24, [(['-XX:AOTMode=record', '-XX:AOTConfiguration=app.conf'], 'app.conf'),
                  (['-XX:AOTMode=create', '-XX:AOTConfiguration=app.conf', '-XX:AOTCache=two.aot'], 'two.aot'),
                  (['-XX:AOTCache=two.aot', log], 'classes.log')]),
        ]
        for runtime in map(Runtime, HOMES):
            for first, runs in routes:
                if runtime.feature < first:
                    continue
                folder = self.folder('archive')
                for options, written in runs:
                    with self.subTest(f'{runtime} {" ".join(options)}'):
                        packaged, java = self.both(runtime, ['greet'], options, folder)
                        details = f'\npackaged: {packaged.stdout.decode()}{packaged.stderr.decode(errors="replace")}'
                        self.assertEqual((packaged.returncode, without_runtime_log(packaged.stdout)),
                                         (java.returncode, without_runtime_log(java.stdout)), details)
                        self.assertEqual(packaged.returncode, 0, details)
                        self.assertTrue((folder / 'packaged' / written).is_file(), f'{written} missing{details}')
                        if written == 'classes.log':
                            shared = (folder / 'packaged' / written).read_text().count('shared objects file')
                            self.assertGreater(shared, 0, 'no class came from the archive')

    def test_heap_as_a_share_of_memory(self):
        for runtime in map(Runtime, HOMES):
            with self.subTest(str(runtime)):
                packaged, java = self.both(runtime, ['heap'], ['-XX:MaxRAMPercentage=5'])
                self.assertEqual((packaged.returncode, packaged.stdout), (java.returncode, java.stdout))
                default, _ = self.both(runtime, ['heap'])
                self.assertNotEqual(packaged.stdout, default.stdout)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
