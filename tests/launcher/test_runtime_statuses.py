#!/usr/bin/env python3
"""The launcher against runtime libraries that are not a usable Java runtime,
natively on Linux and under Wine for windows-x64: none found, a file that
does not load, a library for another architecture, a library without
JNI_CreateJavaVM, and one whose JNI_CreateJavaVM records the options it
receives and fails. Each gives its status and its one message line; the
recorded options show the exact order and form of everything the launcher
hands the VM, and the trace tells every step of the way. A stand-in
splash-screen library beside the recording runtime records what the launcher
asks of it. The packages are written here, straight from Python, so the
Windows build needs no packager.
Usage: test_runtime_statuses.py LAUNCHER INVALID_RUNTIME RECORDING_RUNTIME SPLASH_LIBRARY [RUNNER...]"""
import hashlib
import os
import re
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

from launcher_fixtures import (CHINESE_MESSAGES, MESSAGES, LaunchAssertions, environment, foreign_library, run,
                               wine_path, write_package, write_side_file, zip_bytes)

LAUNCHER, INVALID_RUNTIME, RECORDING_RUNTIME, SPLASH_LIBRARY = sys.argv[1:5]
RUNNER = sys.argv[5:]
WINDOWS = LAUNCHER.endswith('.exe')
SUFFIX = '.exe' if WINDOWS else '.bin'
SEPARATOR = ';' if WINDOWS else ':'
CHINESE_ENCODING = 'gbk' if WINDOWS else 'utf-8'  # Wine's ANSI code page for Chinese is 936
LIBRARY_NAME = 'jvm.dll' if WINDOWS else 'libjvm.so'
SPLASH_LIBRARY_NAME = 'splashscreen.dll' if WINDOWS else 'libsplashscreen.so'
FOREIGN = 'PE x86' if WINDOWS else 'ELF 32-bit x86'  # what the trace calls foreign_library's header


def native(path):
    """A path as the launcher sees it: Wine shows the Unix root as drive Z:."""
    return wine_path(path) if WINDOWS else str(path)


class RuntimeStatuses(LaunchAssertions, unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix='qov-runtime-test-'))
        self.image = Path(LAUNCHER).read_bytes()
        self.app_jar = zip_bytes({'app/Main.class': b'\xca\xfe\xba\xbe'})

    def tearDown(self):
        shutil.rmtree(self.dir)

    def package(self, *configuration):
        return write_package(self.dir / f'app{SUFFIX}', self.image, {'app.jar': self.app_jar},
                             ['mainclass app.Main', *configuration])

    def run_package(self, executable, **settings):
        return run(executable, env=environment(**settings), runner=RUNNER)

    def runtime_home(self):
        """A runtime home whose library is the recording stand-in, for the "e" method."""
        home = self.dir / 'jdk'
        home.mkdir(exist_ok=True)
        shutil.copy(RECORDING_RUNTIME, home / LIBRARY_NAME)
        return home

    def runtime_with_splash_library(self, splash_library):
        """The recording stand-in as a runtime's library in server/, with splash_library as the splash-screen
        library in the folder above, as a runtime lays them out; returns the runtime's library."""
        folder = self.dir / 'jdk' / ('bin' if WINDOWS else 'lib')
        (folder / 'server').mkdir(parents=True, exist_ok=True)
        shutil.copy(RECORDING_RUNTIME, folder / 'server' / LIBRARY_NAME)
        shutil.copy(splash_library, folder / SPLASH_LIBRARY_NAME)
        return folder / 'server' / LIBRARY_NAME

    def test_each_failure_has_its_status_and_message(self):
        text_file = self.dir / 'not-a-runtime.dll'
        text_file.write_text('not a library\n')
        foreign = foreign_library(self.dir / f'foreign-{LIBRARY_NAME}', WINDOWS)
        chinese = CHINESE_MESSAGES[1]
        # (what, configuration lines, environment, status, message, encoding)
        cases = [
            ('nothing found', ['jre_order c'], {}, 1, MESSAGES[1], 'utf-8'),
            # Wine takes its language from LC_ALL when the host lacks the locale.
            ('nothing found, in Chinese', ['jre_order c'], dict(LANG='zh_CN.UTF-8', LC_ALL='zh_CN.UTF-8'), 1, chinese,
             CHINESE_ENCODING),
            ('found, but not loadable', [f'jvmdll {native(text_file)}'], {}, 1, MESSAGES[1], 'utf-8'),
            ('no JNI_CreateJavaVM', [f'jvmdll {native(INVALID_RUNTIME)}'], {}, 2, MESSAGES[2], 'utf-8'),
            ('JNI_CreateJavaVM fails', [f'jvmdll {native(RECORDING_RUNTIME)}'], {}, 4, MESSAGES[4], 'utf-8'),
            # A library for another architecture is passed over for the next method's.
            ('another architecture, then a runtime', [f'jvmdll {native(foreign)}', 'jre_order ce'],
             dict(JAVA_HOME=native(self.runtime_home())), 4, MESSAGES[4], 'utf-8'),
            ('nothing but another architecture', [f'jvmdll {native(foreign)}', 'jre_order ce'], {}, 2, MESSAGES[2],
             'utf-8'),
        ]
        for what, configuration, settings, status, message, encoding in cases:
            with self.subTest(what):
                result = self.run_package(self.package(*configuration), **settings)
                self.assertMessage(result, status, message, encoding)

    CARRIED_LIBRARY = ('bin/server/' if WINDOWS else 'lib/server/') + LIBRARY_NAME

    def carrying_package(self, tampered=False):
        """A package that carries a runtime whose library is the recording stand-in, as qov-pack lays it out:
        its files under qov-runtime/, their manifest, the manifest's digest in the configuration; tampered, the
        library's entry is not what the manifest says. Wine keeps the user's cache in its prefix, which runs
        share: a release file of its own gives each package a runtime of its own there."""
        library = self.CARRIED_LIBRARY
        files = {library: Path(RECORDING_RUNTIME).read_bytes(),
                 'release': f'JAVA_VERSION="21"\nBUILD="{os.urandom(8).hex()}"\n'.encode()}
        manifest = ''.join(f'{hashlib.sha256(data).hexdigest()} {len(data)} {"755" if name == library else "644"} '
                           f'{name}\n' for name, data in sorted(files.items())).encode()
        entries = {f'qov-runtime/{name}': data + (b'!' if tampered and name == library else b'')
                   for name, data in files.items()}
        entries['qov-runtime.manifest'] = manifest
        return write_package(self.dir / f'app{SUFFIX}', self.image, {'app.jar': self.app_jar, **entries},
                             ['mainclass app.Main', f'bundledruntime {hashlib.sha256(manifest).hexdigest()}',
                              'jre_order b'])

    def test_carried_runtime_is_unpacked_into_the_cache_and_loaded(self):
        library = self.CARRIED_LIBRARY
        settings = {} if WINDOWS else dict(XDG_CACHE_HOME=str(self.dir / 'cache'))
        package = self.carrying_package()
        first = self.run_package(package, QOV_TRACE='1', **settings)
        self.assertLaunch(first, 4, MESSAGES[4] + '\n')
        unpacked = re.search(rb'runtime b: unpacked into (.*runtimes.*) in \d+ ms', first.stderr)
        self.assertTrue(unpacked, first.stderr.decode(errors='replace'))
        home = unpacked.group(1).decode()
        loaded = home + (library.replace('/', '\\') if WINDOWS else library)
        self.assertIn(f'runtime {loaded}: loaded'.encode(), first.stderr)
        later = self.run_package(package, QOV_TRACE='1', **settings)
        self.assertLaunch(later, 4, MESSAGES[4] + '\n')
        self.assertIn(f'runtime b: {home}: whole'.encode(), later.stderr)
        self.assertNotIn(b'unpacked', later.stderr)
        if WINDOWS:  # C:\ is drive_c of the prefix
            shutil.rmtree(Path(RUNNER[1]) / 'drive_c' / home[3:].replace('\\', '/'))
        tampered = self.run_package(self.carrying_package(tampered=True), **settings)
        self.assertMessage(tampered, 2, f'{MESSAGES[2]}\nqov-runtime/{library} in {native(package)} does not match '
                                        'its digest')

    def test_bytes_after_the_archive_make_it_damaged(self):
        # Neither a certificate table nor its alignment: no configuration, no class, one line of damage.
        executable = self.package(f'jvmdll {native(RECORDING_RUNTIME)}')
        with open(executable, 'ab') as appended:
            appended.write(b'tail')
        result = self.run_package(executable)
        self.assertEqual((result.returncode, result.stdout), (9, b''))
        self.assertEqual(result.stderr.decode(errors='replace').splitlines(),
                         [f'qov: the package {native(executable)} is damaged: '
                          "bytes that are no part of it follow the archive's comment"])

    def test_options_in_order_and_form(self):
        log = self.dir / 'recorded.txt'
        odd = f'sep{SEPARATOR}arated'  # a folder the class path cannot name
        loader = '-Djava.system.class.loader=com.morvelan.qov.ToluvanClassLoader'
        # (what, folder, side file, environment, options expected after the user's, on the class path, how the
        # support loader becomes the system class loader: 'agent', 'option' or both)
        cases = [
            ('embedded only', '', None, {}, ['-Xmx256m', '-Da=1', '-Db=2'], ['{exe}'], ['agent']),
            ('side file first, class paths from the environment', '', 'option -Xss1m\r\nproperty side=1\r\n',
             dict(CLASSPATH='first', CLASS_PATH='second'), ['-Xss1m', '-Xmx256m', '-Dside=1', '-Da=1', '-Db=2'],
             ['{exe}', 'first', 'second'], ['agent']),
            ('a folder with the class-path separator', odd, None, dict(CLASSPATH='first'),
             ['-Xmx256m', '-Da=1', '-Db=2'], ['first'], []),
            # Java 8 runs no code as early as the agent's start: the option names the loader there.
            ('Java 8', '', None, dict(QOV_FAKE_RUNTIME_JAVA='8'), ['-Xmx256m', '-Da=1', '-Db=2'], ['{exe}'],
             ['option', 'agent']),
            # Runtimes write no class-data archive while a native agent runs.
            ('a class-data archive written at exit', '', 'option -XX:ArchiveClassesAtExit=app.jsa\r\n', {},
             ['-XX:ArchiveClassesAtExit=app.jsa', '-Xmx256m', '-Da=1', '-Db=2'], ['{exe}'], ['option']),
            ('class-data dumping switched off again', '',
             'option -XX:+AutoCreateSharedArchive\r\noption -XX:-AutoCreateSharedArchive\r\n', {},
             ['-XX:+AutoCreateSharedArchive', '-XX:-AutoCreateSharedArchive', '-Xmx256m', '-Da=1', '-Db=2'],
             ['{exe}'], ['agent']),
        ]
        for what, folder, side, settings, options, class_path, naming in cases:
            with self.subTest(what):
                (self.dir / folder).mkdir(exist_ok=True)
                executable = self.dir / folder / f'app{SUFFIX}'
                (self.dir / folder / 'app.cfg').unlink(missing_ok=True)
                path, home = native(executable), native(executable.parent) + ('\\' if WINDOWS else '/')
                write_package(executable, self.image, {'app.jar': self.app_jar},
                              ['mainclass app.Main', f'jvmdll {native(RECORDING_RUNTIME)}', 'option -Xmx256m',
                               'property a=1', 'property b=2'])
                if side:
                    write_side_file(executable, side)
                log.unlink(missing_ok=True)
                result = run(executable, 'one', 'two words', runner=RUNNER,
                             env=environment(QOV_FAKE_RUNTIME_LOG=native(log), **settings))
                self.assertMessage(result, 4, MESSAGES[4])
                support = [*([loader] if 'option' in naming else []),
                           *([f'-agentpath:{path}'] if 'agent' in naming else [])]
                self.assertEqual(log.read_text().splitlines(), [
                    'version 10002', 'ignoreUnrecognized 1',
                    *(f'option {o}' for o in [
                        *options, '-Djava.class.path=' + SEPARATOR.join(class_path).format(exe=path),
                        f'-Dqov.app.path={path}', f'-Dapplication.home={home}',
                        '-Djava.protocol.handler.pkgs=com.morvelan', *support,
                        # As java sets it, for jps and jcmd: the main class and the arguments.
                        '-Dsun.java.command=app.Main one two words'])])

    def test_splash_screen_library_calls(self):
        splash_log, vm_log = self.dir / 'splash.txt', self.dir / 'vm.txt'
        executable = self.dir / f'app{SUFFIX}'
        exe, file_image = native(executable), self.dir / 'art' / 'file.png'
        file_image.parent.mkdir()
        file_image.write_bytes(b'file image')
        configured_file = native(self.dir) + ('\\' if WINDOWS else '/') + 'art/file.png'  # below, as written
        app_jar = zip_bytes({'META-INF/MANIFEST.MF': b'Manifest-Version: 1.0\r\nSplashScreen-Image: images/logo.png\r\n',
                             'app/Main.class': b'\xca\xfe\xba\xbe', 'images/logo.png': b'manifest image'})
        splash_library = native(self.dir / 'jdk' / ('bin' if WINDOWS else 'lib') / SPLASH_LIBRARY_NAME)
        # (what, the splash-screen library, configuration lines, the calls it records, a trace line)
        cases = [
            ("the main jar's SplashScreen-Image", SPLASH_LIBRARY, [],
             ['init', 'load manifest image', f'names app.jar!/images/logo.png {exe}'],
             'qov: splash screen app.jar!images/logo.png shown'),
            ('the splash key', SPLASH_LIBRARY, ['splash art/key.png'],
             ['init', 'load key image', f'names art/key.png {exe}'], 'qov: splash screen art/key.png shown'),
            ("-splash: below the executable's folder, kept from the VM", SPLASH_LIBRARY,
             ['option -splash:art/file.png', 'splash art/key.png'],
             ['init', 'load file image', f'names {configured_file} (no jar)'],
             f'qov: splash screen {configured_file} shown'),
            ('a library without SplashInit', INVALID_RUNTIME, [], [],
             f'qov: splash screen: none, {splash_library} has no SplashInit'),
        ]
        for what, library, configuration, calls, trace in cases:
            with self.subTest(what):
                runtime = self.runtime_with_splash_library(library)
                write_package(executable, self.image, {'app.jar': app_jar, 'art/key.png': b'key image'},
                              ['mainclass app.Main', f'jvmdll {native(runtime)}', 'option -Xss1m', *configuration])
                splash_log.unlink(missing_ok=True)
                result = self.run_package(executable, QOV_TRACE='1', QOV_FAKE_SPLASH_LOG=native(splash_log),
                                          QOV_FAKE_RUNTIME_LOG=native(vm_log))
                self.assertMessage(result, 4, MESSAGES[4])
                self.assertEqual(splash_log.read_text().splitlines() if splash_log.exists() else [], calls)
                self.assertIn(trace, result.stderr.decode().splitlines())
                options = [line for line in vm_log.read_text().splitlines() if line.startswith('option -')]
                self.assertEqual(options[0], 'option -Xss1m')
                self.assertEqual([option for option in options if 'splash' in option], [])

    def test_trace_tells_what_the_launch_did(self):
        text_file = self.dir / 'not-a-runtime.dll'
        text_file.write_text('not a library\n')
        foreign = foreign_library(self.dir / f'foreign-{LIBRARY_NAME}', WINDOWS)
        home = self.runtime_home()
        executable = self.dir / f'app{SUFFIX}'
        stem, side_file = native(self.dir / 'app'), self.dir / 'app.cfg'
        recording, jdk_library = native(RECORDING_RUNTIME), native(home / LIBRARY_NAME)
        # (what, configuration lines, side file, environment, trace lines expected in this order)
        cases = [
            ('no side file, nothing configured', ['jre_order c'], None, {}, [
                f'qov: executable {native(executable)}',
                f'qov: no side file: neither {stem}.cfg nor {stem}.config opens',
                re.compile(r'qov: embedded configuration: \d+ bytes'),
                'qov: option is not set', 'qov: jvmdll is not set',
                'qov: jre_order "c" from the embedded configuration',
                'qov: runtime c: no library configured', 'qov: runtime: none found (order c)']),
            ('a side file, options and a runtime that loads',
             [f'jvmdll {recording}', 'option -Xmx256m', 'property a=%QOV_TEST_VALUE%'], 'option -Xss1m\r\n',
             dict(QOV_TEST_VALUE='1'), [
                 re.compile(r'qov: archive: end record at byte \d+, configuration of \d+ bytes behind it'),
                 f'qov: side file {native(side_file)}: 15 bytes',
                 'qov: option "-Xss1m" from the side file',
                 'qov: option "-Xmx256m" from the embedded configuration',
                 'qov: property "a=1" from the embedded configuration',
                 f'qov: jvmdll "{recording}" from the embedded configuration',
                 f'qov: runtime c: {recording}: found', f'qov: runtime {recording}: loaded',
                 'qov: VM option -Xss1m', 'qov: VM option -Xmx256m', 'qov: VM option -Da=1',
                 f'qov: VM option -Djava.class.path={native(executable)}',
                 re.compile(r'qov: JNI_CreateJavaVM failed with -?\d+')]),
            ('the side file\'s library is for another architecture; a runtime follows',
             ['jvmdll missing.dll', 'jre_order cie'], f'jvmdll {native(foreign)}\r\n', dict(JAVA_HOME=native(home)), [
                 f'qov: jvmdll "{native(foreign)}" from the side file',
                 f'qov: runtime c: {native(foreign)}: built for another architecture ({FOREIGN}), passed over',
                 'qov: runtime i: the system records none',
                 'qov: runtime e: JRE_HOME is not set',
                 f'qov: runtime e: {jdk_library}: found', f'qov: runtime {jdk_library}: loaded']),
            ('a configured library that is missing', ['jvmdll missing.dll', 'jre_order c'], None, {}, [
                f'qov: runtime c: {native(self.dir / "missing.dll")}: missing', 'qov: runtime: none found (order c)']),
            ('a library without JNI_CreateJavaVM', [f'jvmdll {native(INVALID_RUNTIME)}'], None, {}, [
                f'qov: runtime {native(INVALID_RUNTIME)}: loaded, but has no JNI_CreateJavaVM']),
            ('a file that does not load', [f'jvmdll {native(text_file)}'], None, {}, [
                f'qov: runtime c: {native(text_file)}: found', f'qov: runtime {native(text_file)}: cannot be loaded']),
        ]
        for what, configuration, side, settings, expected in cases:
            with self.subTest(what):
                self.package(*configuration)
                side_file.unlink(missing_ok=True)
                if side:
                    write_side_file(executable, side)
                untraced = self.run_package(executable, **settings)
                for level in ('1', '2'):
                    self.assertTraced(self.run_package(executable, QOV_TRACE=level, **settings), untraced, expected)
                switched_off = self.run_package(executable, QOV_TRACE='0', **settings)
                self.assertEqual(switched_off.stderr, untraced.stderr)
                self.assertTraced(switched_off, untraced, [])


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
