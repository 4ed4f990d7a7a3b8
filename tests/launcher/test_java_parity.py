#!/usr/bin/env python3
"""A packaged application against `java -cp` over the same jars, on the
runtime the fixtures name (the JDK of javac, or QOV_TEST_JAVA_HOME): quiet on
standard error (on Java 24 and later with native access denied), main's own
thread as deep as -Xss makes java's, named by jps and jcmd, class-data
archives written and used by the options that ask for them, and the heap
sized as a share of memory.
Usage: test_java_parity.py QOV_PACK LAUNCHER JAVAC"""
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from launcher_fixtures import APPS, Runtime, environment, files_under, write_jar, write_side_file

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
work = jars = runtime = package = None


def setUpModule():
    global work, jars, runtime, package
    work = Path(tempfile.mkdtemp(prefix='qov-parity-test-'))
    # The tools attach through files in /tmp, which a tree's runs then share.
    runtime = Runtime(JAVAC, shared=['/tmp'])
    everything = files_under(runtime.compile(APPS / 'parity' / 'src', work / 'classes'))
    jars = [write_jar(work / 'app.jar', {n: d for n, d in everything.items() if '/lib/' not in n}),
            write_jar(work / 'lib.jar', {n: d for n, d in everything.items() if '/lib/' in n})]
    # One package for every run, its options in the side file: a class-data
    # archive names the class path it was written for.
    package = runtime.package(QOV_PACK, LAUNCHER, work / 'app.bin', jars[0], 'parity.Main', '--lib', jars[1])


def tearDownModule():
    shutil.rmtree(work)


# A line of the runtime's own log ("[0.123s][warning][cds] ..."), which goes
# to standard output: what it could not archive differs between the two ways.
RUNTIME_LOG_LINE = re.compile(rb'^\[[\d.]+s\]\[\w+ *\]\[[\w,]+ *\].*\n', re.M)
NUMBER = re.compile(rb'\d+')


def without_runtime_log(output):
    """Standard output less the runtime's log lines, numbers left out: what
    the runtime says of the archive it wrote counts the bytes of its paths."""
    return NUMBER.sub(b'N', RUNTIME_LOG_LINE.sub(b'', output))


class JavaParity(unittest.TestCase):
    serial = 0

    @staticmethod
    def folder(name):
        JavaParity.serial += 1
        return work / f'{name}{JavaParity.serial}'

    def commands(self, options, java_options=None):
        """The packaged command, its options in its side file, and the java -cp
        one with java_options (the same unless given)."""
        write_side_file(package, ''.join(f'option {option}\n' for option in options))
        java = java_options if java_options is not None else options
        return [('packaged', [package]), ('java', runtime.java(*java, '-cp', ':'.join(map(str, jars)), 'parity.Main'))]

    def both(self, args, options=(), folder=None, java_options=None):
        """Runs both ways, each in a folder of its own below folder (kept between calls)."""
        folder = folder or self.folder('run')
        results = []
        for how, command in self.commands(list(options), java_options):
            (folder / how).mkdir(parents=True, exist_ok=True)
            results.append(runtime.run([*command, *args], cwd=folder / how, timeout=120))
        return results

    def test_quiet_and_the_same(self):
        # What a coming release makes the rule: native access that nobody enabled is refused.
        options = ['--illegal-native-access=deny'] if runtime.version >= 24 else []
        packaged, java = self.both(['greet'], options)
        self.assertEqual((packaged.returncode, packaged.stdout, packaged.stderr),
                         (java.returncode, java.stdout, java.stderr))
        self.assertEqual((packaged.returncode, packaged.stderr), (0, b''))
        self.assertTrue(packaged.stdout.startswith(b'hello from a library on '), packaged.stdout)

    def test_mains_thread_has_the_stack_java_gives_it(self):
        # Interpreted frames only: compiled ones come and go with the compiler's timing.
        # (options, java's where they differ: its main thread leaves -XX:ThreadStackSize to the others)
        cases = [([], None), (['-Xss16m'], None), (['-XX:ThreadStackSize=8192'], ['-Xss8m'])]
        for options, java_options in cases:
            with self.subTest(options):
                packaged, java = self.both(['depth'], ['-Xint', *options], java_options=['-Xint', *(java_options or options)])
                depths = [int(result.stdout.split()[-1]) for result in (packaged, java)]
                self.assertTrue(0.8 <= depths[0] / depths[1] <= 1.25, f'packaged {depths[0]}, java {depths[1]}')

    def test_tools_name_the_application(self):
        self.commands([])
        tool = lambda name, *args: runtime.run([runtime.home / 'bin' / name, *args], cwd=work, timeout=60)
        application = subprocess.Popen([*runtime.runner, str(package), 'wait', 'one'], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment(), cwd=work)
        try:
            self.assertEqual(application.stdout.readline(), b'command parity.Main wait one\n')
            # Every step into a tree is an exec: the process keeps the pid it was started with.
            listed = tool('jps', '-l').stdout.decode()
            self.assertIn(f'{application.pid} parity.Main', listed.splitlines())
            version = tool('jcmd', 'parity.Main', 'VM.version')
            # A process of that name that was ending as jcmd listed it (another suite's) is asked once more.
            if version.returncode and b'non existent JVM pid' in version.stdout:
                version = tool('jcmd', 'parity.Main', 'VM.version')
            self.assertEqual(version.returncode, 0, version.stdout + version.stderr)
            self.assertIn(f'{application.pid}:', version.stdout.decode().splitlines())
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
        for first, runs in routes:
            if runtime.version < first:
                continue
            folder = self.folder('archive')
            for options, written in runs:
                with self.subTest(' '.join(options)):
                    packaged, java = self.both(['greet'], options, folder)
                    details = f'\npackaged: {packaged.stdout.decode()}{packaged.stderr.decode(errors="replace")}'
                    self.assertEqual((packaged.returncode, without_runtime_log(packaged.stdout)),
                                     (java.returncode, without_runtime_log(java.stdout)), details)
                    self.assertEqual(packaged.returncode, 0, details)
                    self.assertTrue((folder / 'packaged' / written).is_file(), f'{written} missing{details}')
                    if written == 'classes.log':
                        shared = (folder / 'packaged' / written).read_text().count('shared objects file')
                        self.assertGreater(shared, 0, 'no class came from the archive')

    def test_heap_as_a_share_of_memory(self):
        # Java 8 reads only the decimal form.
        packaged, java = self.both(['heap'], ['-XX:MaxRAMPercentage=5.0'])
        self.assertEqual((packaged.returncode, packaged.stdout), (java.returncode, java.stdout))
        default, _ = self.both(['heap'])
        self.assertNotEqual(packaged.stdout, default.stdout)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
