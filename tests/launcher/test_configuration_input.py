#!/usr/bin/env python3
"""Configuration input that nobody chose, or that could stall the launcher,
end to end on Linux with the installed JDK: a runtime library, a jar, class
files, a java command and a side file planted where someone else could put
them are never loaded, while the explicit "./" form still reaches the start
directory; a side file that is a pipe, holds zero bytes or is too large, and
a wildcard path, each end in a defined way.
Usage: test_configuration_input.py QOV_PACK LAUNCHER JAVAC"""
import os
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

from launcher_fixtures import (APPS, MESSAGES, LaunchAssertions, compile_java, environment, files_under, qov_pack,
                               run, write_jar, write_side_file)

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
JDK_LIBRARY = Path(JAVAC).resolve().parent.parent / 'lib' / 'server' / 'libjvm.so'
# Where the search for the system's Java ends when PATH names none: a machine
# may have it or not, and the tests must pass on both.
DEFAULT_JAVA_RUNS = any(Path('/usr/lib/jvm/default-java', below).is_file()
                        for below in ('lib/server/libjvm.so', 'jre/lib/amd64/server/libjvm.so'))
STRANGER = 54321  # a user who owns neither the executable nor the run
APPLICATION_RAN = 'main returns\n'
PLANTED_RAN = 'planted code ran\n'
work = probe_jar = planted_classes = None


def setUpModule():
    global work, probe_jar, planted_classes
    work = Path(tempfile.mkdtemp(prefix='qov-input-test-'))
    probe_jar = write_jar(work / 'probe.jar', files_under(compile_java(JAVAC, APPS / 'probe', work / 'classes')))
    planted_classes = compile_java(JAVAC, APPS / 'planted', work / 'planted-classes')


def tearDownModule():
    shutil.rmtree(work)


class Case:
    """One launch from a start directory that someone else filled."""
    serial = 0

    def __init__(self, main_class, *options):
        Case.serial += 1
        self.root = work / f'case{Case.serial}'
        self.start = self.root / 'start'
        self.start.mkdir(parents=True)
        (self.root / 'app').mkdir()
        self.executable = qov_pack(QOV_PACK, LAUNCHER, self.root / 'app' / 'app.bin', probe_jar, main_class,
                                   *options)

    def plant_library(self, name):
        """The JDK's own library under another name: it would load and run."""
        target = self.start / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.symlink_to(JDK_LIBRARY)

    def plant_jar(self, name):
        write_jar(self.start / name, files_under(planted_classes))

    def plant_classes(self):
        shutil.copytree(planted_classes, self.start, dirs_exist_ok=True)

    def plant_java(self):
        """A java command of its own in bin/, with a runtime library beside it."""
        java = self.start / 'bin' / 'java'
        java.parent.mkdir()
        java.write_text('#!/bin/sh\n')
        java.chmod(0o755)
        self.plant_library('lib/server/libjvm.so')

    def run(self, cwd=None, **settings):
        return run(self.executable, 'return', env=environment(QOV_TRACE='1', **settings), cwd=cwd or self.start,
                   timeout=60)


class PlantedFiles(LaunchAssertions, unittest.TestCase):
    def test_only_chosen_places_supply_code(self):
        not_found = MESSAGES[1] + '\n'

        def java_on_path(case):
            case.plant_java()
            result = case.run(cwd=case.start / 'bin', PATH=':')
            self.assertNotIn(f'runtime {case.start}/'.encode(), result.stderr)
            return result

        # (what, packager options, what to plant and how to run, status, standard output)
        cases = [
            ('a relative jvmdll missing beside the executable', ['--jvmdll', 'rt/libjvm.so', '--jre-order', 'c'],
             lambda case: (case.plant_library('rt/libjvm.so'), case.run())[1], 1, not_found),
            ('jvmdll "./" names the start directory', ['--jvmdll', './rt/libjvm.so', '--jre-order', 'c'],
             lambda case: (case.plant_library('rt/libjvm.so'), case.run())[1], 0, APPLICATION_RAN),
            # The runtime's own loader is asked first: a planted class would replace the application's.
            ('a relative class-path entry missing beside the executable', ['--classpath', 'lib/extra.jar'],
             lambda case: (case.plant_jar('lib/extra.jar'), case.run())[1], 0, APPLICATION_RAN),
            ('class path "./" names the start directory', ['--classpath', './lib/extra.jar'],
             lambda case: (case.plant_jar('lib/extra.jar'), case.run())[1], 0, PLANTED_RAN),
            ('an empty CLASSPATH', [], lambda case: (case.plant_classes(), case.run(CLASSPATH=''))[1], 0,
             APPLICATION_RAN),
            ('empty CLASSPATH elements', [],
             lambda case: (case.plant_classes(), case.run(CLASSPATH=f':{work / "nowhere"}::'))[1], 0,
             APPLICATION_RAN),
            ('CLASSPATH "." is a choice', [], lambda case: (case.plant_classes(), case.run(CLASSPATH='.'))[1], 0,
             PLANTED_RAN),
            # The planted java is passed over; the distribution's default runtime, if any, runs instead.
            ('an empty PATH element', ['--jre-order', 's'], java_on_path, *((0, APPLICATION_RAN) if DEFAULT_JAVA_RUNS
                                                                          else (1, not_found))),
        ]
        for what, options, plant_and_run, status, stdout in cases:
            with self.subTest(what):
                case = Case('probe.Ending', *options)
                # A planted library would have run the application; a planted class prints.
                self.assertLaunch(plant_and_run(case), status, stdout)

    def test_side_file_others_could_have_written_is_ignored(self):
        # (what, mode, owner, why it is ignored)
        cases = [('writable by the group', 0o664, None, 'writable by users other than its owner'),
                 ('writable by everyone', 0o646, None, 'writable by users other than its owner')]
        if os.geteuid() == 0:  # only the administrator gives a file away
            cases.append(('owned by another user', 0o644, STRANGER,
                          f'owned by user {STRANGER}, neither you nor the executable\'s owner'))
        for what, mode, owner, why in cases:
            with self.subTest(what):
                case = Case('probe.Ending', '--option', '-Xmx64m')
                side = write_side_file(case.executable, f'jvmdll {case.start}/rt/libjvm.so\noption -javaagent:x\n')
                case.plant_library('rt/libjvm.so')
                side.chmod(mode)
                if owner is not None:
                    os.chown(side, owner, -1)
                result = case.run()
                self.assertLaunch(result, 0, APPLICATION_RAN)
                self.assertIn(f'qov: side file {side} ignored: {why}\n', result.stderr.decode())
                self.assertIn('qov: VM option -Xmx64m', result.stderr.decode())


class SideFileLimits(LaunchAssertions, unittest.TestCase):
    """Each side file holds "property side=1"; the package holds "property embedded=1"."""

    def test_side_file_input_has_defined_limits(self):
        setting = b'property side=1\r\n'
        mebibyte = 1024 * 1024
        # (what, side file bytes or None for a pipe, side setting read, standard-error line)
        cases = [
            ('a pipe without a writer', None, False, None),
            ('zero bytes end the side text only', setting + b'\0property other=1\r\n', True, None),
            ('UTF-16 keeps the embedded settings', '\ufeffproperty side=1\r\n'.encode('utf-16-le'), False, None),
            ('exactly 1 MiB', setting + b' ' * (mebibyte - len(setting)), True, None),
            ('larger than 1 MiB', setting + b' ' * (mebibyte + 1 - len(setting)), False, 'larger than 1 MiB'),
        ]
        for what, data, side_read, why in cases:
            with self.subTest(what):
                case = Case('probe.Options', '--property', 'embedded=1')
                if data is None:
                    side = Path(str(case.executable)[:-4] + '.cfg')
                    os.mkfifo(side)
                else:
                    side = write_side_file(case.executable, data)
                result = case.run()
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.decode().splitlines()
                self.assertIn('input -Dembedded=1', lines)
                self.assertEqual('input -Dside=1' in lines, side_read, lines)
                self.assertNotIn('input -Dother=1', lines)
                ignored = f'qov: side file {side} ignored: {why}\n'
                self.assertEqual(ignored in result.stderr.decode(), why is not None, result.stderr.decode())

    def test_wildcards_reach_one_directory_only(self):
        # Before, every directory component was a pattern: this walked the whole file system.
        case = Case('probe.Ending', '--jvmdll', '/*/*/*/*/*/*/*/*/x', '--jre-order', 'cs')
        result = case.run()
        self.assertLaunch(result, 0, APPLICATION_RAN)
        self.assertIn('qov: runtime c: /*/*/*/*/*/*/*/*/x: missing', result.stderr.decode())

        library = JDK_LIBRARY.parent / 'libjv?.*'
        case = Case('probe.Ending', '--jvmdll', library, '--jre-order', 'c')
        self.assertIn(f'qov: runtime c: {library}: found', case.run().stderr.decode())


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
