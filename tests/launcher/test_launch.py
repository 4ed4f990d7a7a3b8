#!/usr/bin/env python3
"""The launch sequence end to end on Linux: small Java programs packaged by
qov-pack, run by the launcher with the JDK that the default runtime search
finds, or with a runtime made by jlink beside the executable. What reaches
the VM and main, the minimum versions, the message and exit status of every
failure, the trace of a launch, and the wait for the application's threads.
Usage: test_launch.py QOV_PACK LAUNCHER JAVAC"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

from launcher_fixtures import (APPS, CHINESE_MESSAGES, EMULATOR, MESSAGES, LaunchAssertions, compile_java,
                               environment, files_under, qov_pack, run, with_wrong_crc, write_jar, write_package,
                               write_side_file)

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
work = probe_jar = None


def setUpModule():
    global work, probe_jar
    work = Path(tempfile.mkdtemp(prefix='qov-launch-test-'))
    classes = compile_java(JAVAC, APPS / 'probe', work / 'classes')
    probe_jar = write_jar(work / 'probe.jar', files_under(classes))


def tearDownModule():
    shutil.rmtree(work)


def package(name, main_class, *options):
    """A package of probe.jar; name is also the folder it lands in, so each test has its own."""
    folder = work / name
    folder.mkdir()
    return qov_pack(QOV_PACK, LAUNCHER, folder / 'app.bin', probe_jar, main_class, *options)


def output_lines(result):
    return result.stdout.decode().splitlines()


class Launch(LaunchAssertions, unittest.TestCase):
    def test_options_reach_the_vm_in_order(self):
        executable = package('options', 'probe.Options', '--option', '-Xmx256m', '--property', 'a=1',
                             '--property', 'b=2')
        result = run(executable)
        self.assertEqual(result.returncode, 0, result.stderr)
        # The JVM leaves -Djava.class.path out of its input arguments; the
        # recording runtime library (test_runtime_statuses.py) sees its place.
        # By main, the class path names the packaged jar in the executable's place.
        self.assertEqual(output_lines(result)[:-1], [
            'input -Xmx256m', 'input -Da=1', 'input -Db=2',
            f'input -Dqov.app.path={executable}', f'input -Dapplication.home={executable.parent}/',
            'input -Djava.protocol.handler.pkgs=com.morvelan', f'input -agentpath:{executable}',
            f'java.class.path {executable}!/probe.jar', f'qov.app.path {executable}',
            f'application.home {executable.parent}/'])
        self.assertRegex(output_lines(result)[-1], r'^java\.vm\.version \d')

    def test_a_flat_package_runs_on_the_runtimes_own_loader(self):
        # No agent, no system class loader named, no handler prefix: the runtime's own application class loader
        # finds main in the executable on the class path.
        executable = package('flat', 'probe.Options', '--flat', '--option', '-Xmx256m')
        traced = run(executable, env=environment(QOV_TRACE='1'))
        self.assertTraced(traced, run(executable), [
            'qov: layout "flat" from the embedded configuration',
            "qov: layout flat: the runtime's own class loader serves the application from the executable; "
            'no agent, no support class loader',
            'qov: virtual machine created'])
        self.assertEqual(output_lines(traced)[:-1], [
            'input -Xmx256m', f'input -Dqov.app.path={executable}', f'input -Dapplication.home={executable.parent}/',
            f'java.class.path {executable}', f'qov.app.path {executable}', f'application.home {executable.parent}/'])
        self.assertNotRegex(traced.stderr.decode(), r'agentpath|system\.class\.loader|protocol\.handler')

    def test_side_file_comes_first(self):
        executable = package('side', 'probe.Options', '--option', '-Xmx256m', '--property', 'a=embedded')
        write_side_file(executable, 'option -Xss2m\nproperty a=side\n')
        env = environment(CLASSPATH='/nowhere/first.jar', CLASS_PATH='second')
        result = run(executable, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = output_lines(result)
        self.assertEqual(lines[:4], ['input -Xss2m', 'input -Xmx256m', 'input -Da=side', 'input -Da=embedded'])
        self.assertIn(f'java.class.path {executable}!/probe.jar:/nowhere/first.jar:second', lines)

    def test_arguments_arrive_unchanged(self):
        executable = package('arguments', 'probe.Args')
        cases = [
            ('none', [], ['count 0']),
            ('in order, unchanged', ['one', '', 'two words', '"quoted"', '-Dx=1', '--help', '*'],
             ['count 7', 'arg 6f 6e 65', 'arg', 'arg 74 77 6f 20 77 6f 72 64 73', 'arg 22 71 75 6f 74 65 64 22',
              'arg 2d 44 78 3d 31', 'arg 2d 2d 68 65 6c 70', 'arg 2a']),
            ('non-ASCII', ['é中😀'], ['count 1', 'arg e9 4e2d 1f600']),
        ]
        for what, args, expected in cases:
            with self.subTest(what):
                result = run(executable, *args)
                self.assertLaunch(result, 0, ''.join(f'{line}\n' for line in expected))

    def test_minimum_version(self):
        vm_version = output_lines(run(package('version', 'probe.Options')))[-1]
        version = re.match(r'java\.vm\.version (\d+)(?:\.(\d+))?', vm_version)  # 17.0.15+6 or 21+35
        vm = (int(version[1]), int(version[2] or 0))
        java = vm[0]  # from Java 9 on the VM's version begins with the Java version
        runs = (0, 'main returns\n')

        def too_low(found, required):
            return 6, MESSAGES[6] % (*found, *required) + '\n'

        # (packager options, side-file line, expected status and output)
        cases = [
            ([], None, runs),
            (['--minjre', '1.6'], None, runs),
            (['--minjre', f'{vm[0]}'], None, runs),  # a missing minor counts as 0
            (['--minjre', f'{vm[0]}.{vm[1]}'], None, runs),
            (['--minjre', f'{vm[0]}.{vm[1] + 1}'], None, too_low(vm, (vm[0], vm[1] + 1))),
            (['--minjre', f'{vm[0] + 1}'], None, too_low(vm, (vm[0] + 1, 0))),
            (['--minjre', '99.0'], None, too_low(vm, (99, 0))),
            (['--minjre', '1.6'], 'minjre 99.0', too_low(vm, (99, 0))),
            (['--minjre', '99.0'], 'minjre', runs),  # an empty side-file value overrides: no check
            (['--min-java', f'{java}'], None, runs),
            (['--min-java', f'{java + 1}'], None, too_low((java, 0), (java + 1, 0))),
            (['--min-java', '1.8'], None, runs),  # the old form: Java 8
            (['--min-java', '8'], f'minjava {java + 1}', too_low((java, 0), (java + 1, 0))),
            (['--minjre', '1.6', '--min-java', '99'], None, too_low((java, 0), (99, 0))),  # both are checked
            (['--minjre', '99', '--min-java', '8'], None, too_low(vm, (99, 0))),
        ]
        for i, (options, side, (status, stdout)) in enumerate(cases):
            with self.subTest(options=options, side=side):
                executable = package(f'minimum{i}', 'probe.Ending', *options)
                if side is not None:
                    write_side_file(executable, side + '\n')
                self.assertLaunch(run(executable, 'return'), status, stdout)

    def test_trace_of_a_running_vm(self):
        # (what, main class, packager options, arguments, trace level, trace lines expected in this order)
        cases = [
            ('versions read and compared', 'probe.Ending', ['--minjre', '1.6', '--min-java', '11'], ['return'], '1', [
                'qov: mainclass "probe.Ending" from the embedded configuration',
                re.compile(r'qov: archive .*/app\.bin: entries \d+ read in [\d.]+ ms, nested archives 1 .*'),
                re.compile(r'qov: runtime s: .*/libjvm\.so: found'), re.compile(r'qov: runtime .*: loaded'),
                'qov: VM option -Xmx64m', 'qov: virtual machine created',
                re.compile(r'qov: java\.vm\.version "[^"]+" read as \d+\.\d+, minjre 1\.6: enough'),
                re.compile(r'qov: java\.specification\.version "\d+" read as \d+\.0, minjava 11\.0: enough')]),
            ('a version too low', 'probe.Ending', ['--min-java', '99'], ['return'], '1', [
                re.compile(r'qov: java\.specification\.version "\d+" read as \d+\.0, minjava 99\.0: too low')]),
            # The archive traces the classes it could not find at level 2.
            ('a missing main class at level 2', 'probe.Absent', [], [], '2', [
                'qov: mainclass "probe.Absent" from the embedded configuration',
                'qov: not in the package: probe/Absent.class']),
        ]
        for i, (what, main_class, options, args, level, expected) in enumerate(cases):
            with self.subTest(what):
                executable = package(f'trace{i}', main_class, '--option', '-Xmx64m', *options)
                self.assertTraced(run(executable, *args, env=environment(QOV_TRACE=level)), run(executable, *args),
                                  expected)

    def test_runtime_shipped_beside_the_executable(self):
        executable = package('bundled', 'probe.Ending', '--runtime-dir', 'runtime')
        runtime = executable.parent / 'runtime'
        if EMULATOR:
            # jlink makes runtimes of this host's machine only: the emulated machine's runtime is linked there.
            runtime.symlink_to(os.environ['QOV_TEST_JAVA_HOME'])
        else:
            jlink = Path(JAVAC).resolve().parent / 'jlink'
            subprocess.run([jlink, '--add-modules', 'java.base', '--strip-debug', '--no-header-files',
                            '--no-man-pages', '--output', runtime], check=True, capture_output=True)
        # No java on PATH and no runtime home: only the bundled runtime is reachable.
        result = run(executable, 'return', env=environment(PATH='/qov-nowhere', QOV_TRACE='1'))
        self.assertLaunch(result, 0, 'main returns\n')
        self.assertIn(f'qov: runtime c: {runtime}/lib/server/libjvm.so: found', result.stderr.decode())

    def test_exit_status(self):
        text_file = work / 'not-a-library.so'
        text_file.write_text('not a shared library\n')
        # (what, main class, packager options, arguments, status, stdout, on stderr)
        cases = [
            ('main returns', 'probe.Ending', [], ['return'], 0, 'main returns\n', ''),
            ('exception escapes main', 'probe.Ending', [], ['throw'], 1, '',
             'java.lang.IllegalStateException: escaped from main'),
            ('System.exit', 'probe.Ending', [], ['exit', '3'], 3, '', ''),
            ('System.exit(0)', 'probe.Ending', [], ['exit', '0'], 0, '', ''),
            ('no runtime found', 'probe.Ending', ['--jre-order', 'c'], ['return'], 1, MESSAGES[1] + '\n', ''),
            ('runtime not loadable', 'probe.Ending', ['--jvmdll', text_file], ['return'], 1, MESSAGES[1] + '\n', ''),
            ('VM creation fails', 'probe.Ending', ['--option', '-Xmxfoo'], ['return'], 4, MESSAGES[4] + '\n',
             'Invalid maximum heap size'),
            ('main class missing', 'probe.Absent', [], [], 7, MESSAGES[7] + '\n', 'probe/Absent'),
            ('main returns int', 'probe.IntMain', [], [], 8, MESSAGES[8] + '\n', ''),
            ('main not static', 'probe.InstanceMain', [], [], 8, MESSAGES[8] + '\n', ''),
        ]
        for i, (what, main_class, options, args, status, stdout, stderr) in enumerate(cases):
            with self.subTest(what):
                result = run(package(f'exit{i}', main_class, *options), *args)
                self.assertLaunch(result, status, stdout)
                self.assertIn(stderr, result.stderr.decode())

    def test_no_main_class_named(self):
        # Only a package written by hand names none: the packager refuses an empty name.
        flat = package('unnamed', 'probe.Ending', '--flat')
        with zipfile.ZipFile(flat) as archive:
            entries = {name: archive.read(name) for name in archive.namelist()}
        executable = write_package(flat.parent / 'unnamed.bin', Path(LAUNCHER).read_bytes(), entries,
                                   ['mainclass ', 'layout flat'])
        result = run(executable)
        self.assertMessage(result, 7, MESSAGES[7])
        self.assertEqual(result.stderr, b'', 'the message alone, no exception of a class without a name')

    def test_support_classes_missing_where_the_launcher_defines_them(self):
        # From a folder the class path cannot name, the launcher defines the support classes from the
        # package itself: without them the package is damaged, not missing its main class.
        built = package('sep:arated', 'probe.Ending')
        with zipfile.ZipFile(built) as archive:
            entries = {name: archive.read(name) for name in archive.namelist() if not name.startswith('com/morvelan/')}
        executable = write_package(built.parent / 'stripped.bin', Path(LAUNCHER).read_bytes(), entries,
                                   ['mainclass probe.Ending'])
        result = run(executable, 'return')
        self.assertLaunch(result, 9, '')
        self.assertEqual(result.stderr.decode(),
                         f'qov: the package {executable} is damaged: its support classes cannot be defined\n')

    def test_where_the_support_classes_come_from(self):
        # As the runtime starts, the launcher's agent has the boot loader define them from the package; named
        # by option (as for an archive of the application's own), the support loader comes from the class path.
        cases = [('boot', [], 'boot loader'),
                 ('by-option', ['--option', f'-XX:SharedArchiveFile={work / "none.jsa"}'], 'class path')]
        for name, options, definer in cases:
            with self.subTest(name):
                result = run(package(f'support-{name}', 'probe.Loaders', *options))
                self.assertLaunch(result, 0, f'support classes: {definer}\n'
                                             'system class loader: com.morvelan.qov.ToluvanClassLoader\n')

    def test_a_java_agent_loads_from_the_package_before_main(self):
        # A -javaagent's premain runs as the runtime starts, before the launcher asks for anything: the support
        # loader's natives are bound by then, whichever loader defined its class.
        classes = compile_java(JAVAC, APPS / 'premain', work / 'premain-classes')
        manifest = b'Manifest-Version: 1.0\r\nPremain-Class: premain.Premain\r\n\r\n'
        agent = write_jar(work / 'agent.jar', {'META-INF/MANIFEST.MF': manifest, **files_under(classes)})
        cases = [('boot', [], 'boot loader'),
                 ('by-option', ['--option', f'-XX:SharedArchiveFile={work / "none.jsa"}'], 'class path')]
        for name, options, definer in cases:
            with self.subTest(name):
                executable = package(f'agent-{name}', 'probe.Loaders', '--option', f'-javaagent:{agent}=probe.Args',
                                     *options)
                self.assertLaunch(run(executable), 0, 'premain loaded probe.Args\n'
                                                      f'support classes: {definer}\n'
                                                      'system class loader: com.morvelan.qov.ToluvanClassLoader\n')

    def test_a_support_class_the_runtime_refuses(self):
        # One refused by the boot loader would leave the rest to another loader: the package is damaged.
        built = package('support-refused', 'probe.Loaders')
        with zipfile.ZipFile(built) as archive:
            entries = {name: archive.read(name) for name in archive.namelist()}
        entries['com/morvelan/qov/NestedPath.class'] = b'\xca\xfe\xba\xbe\0\0\0\x2e damaged'
        executable = write_package(built.parent / 'refused.bin', Path(LAUNCHER).read_bytes(), entries,
                                   ['mainclass probe.Loaders'])
        result = run(executable)
        self.assertLaunch(result, 9, '')
        self.assertIn('java.lang.ClassFormatError', result.stderr.decode())
        self.assertTrue(result.stderr.decode().endswith(
            f'qov: the package {executable} is damaged: its support classes cannot be defined\n'), result.stderr)

    def test_a_main_jar_whose_manifest_the_runtime_refuses(self):
        # java -cp finds no class in a jar whose manifest cannot be read or parsed; nor does the package.
        probe = files_under(work / 'classes')
        cases = [('damaged', 'Manifest-Version: 1.0\r\n'), ('malformed', 'Manifest-Version: 1.0\r\nSealed:false\r\n')]
        for what, manifest in cases:
            with self.subTest(what):
                jar = write_jar(work / f'manifest-{what}' / 'probe.jar', {'META-INF/MANIFEST.MF': manifest.encode(),
                                                                         **probe})
                if what == 'damaged':
                    with_wrong_crc(jar, 'META-INF/MANIFEST.MF')
                executable = qov_pack(QOV_PACK, LAUNCHER, jar.parent / 'app.bin', jar, 'probe.Ending',
                                      '--no-manifest-class-path')
                result = run(executable, 'return')
                self.assertMessage(result, 7, MESSAGES[7])
                self.assertIn('java.io.IOException', result.stderr.decode())

    def test_messages_follow_the_locale(self):
        executable = package('locale', 'probe.Ending', '--jre-order', 'c')
        chinese = CHINESE_MESSAGES[1]
        cases = [
            (dict(LANG='zh_CN.UTF-8'), chinese),
            (dict(LANG='C.UTF-8', LC_MESSAGES='zh_CN.UTF-8'), chinese),
            (dict(LANG='zh_CN.UTF-8', LC_ALL='C.UTF-8'), MESSAGES[1]),
        ]
        for settings, message in cases:
            with self.subTest(**settings):
                self.assertMessage(run(executable, env=environment(**settings)), 1, message)

    def test_waits_for_the_applications_threads(self):
        result = run(package('threads', 'probe.Lingering'))
        self.assertLaunch(result, 0, 'main done\nworker done\n')


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
