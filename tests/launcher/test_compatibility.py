#!/usr/bin/env python3
"""A packaged application against `java -cp` over the same jars: what an
application sees of its class loader (URLs, code sources, packages,
multi-release jars, directories, the system class loader) and how main ends
(an initialiser that throws, an uncaught exception, shutdown hooks). Each
case runs both ways in a folder of its own; standard output and exit status
must be the same, in a package of nested jars, in one that unpacks two of
them into the cache (qov-pack --unpack-lib) and in a flat one but where the
flat layout differs by design (docs/packaging.md, "The flat layout"). An unpacked jar
is found whole in the cache at a later start, unpacked again when damaged,
and served from the executable when the cache cannot take it. Both run on the runtime QOV_TEST_JAVA_HOME names (see
launcher_fixtures.Runtime), else on the JDK of JAVAC.
Usage: test_compatibility.py QOV_PACK LAUNCHER JAVAC"""
import shutil
import struct
import sys
import tempfile
import time
import unittest
import zipfile
import zlib
from pathlib import Path

from launcher_fixtures import APPS, MESSAGES, Runtime, environment, files_under, write_jar

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
work = runtime = packages = jars = lib_entries = None

MANIFEST = ('Manifest-Version: 1.0\r\nImplementation-Title: compat app\r\nImplementation-Version: 1.2.3\r\n'
            'Implementation-Vendor: qov\r\n\r\nName: compat/\r\nSpecification-Title: compat spec\r\n'
            'Specification-Version: 4.5\r\nSpecification-Vendor: qov specs\r\nSealed: true\r\n\r\n')
LIB_MANIFEST = 'Manifest-Version: 1.0\r\nSpecification-Title: lib spec\r\nImplementation-Version: 7\r\n\r\n'
MR_MANIFEST = 'Manifest-Version: 1.0\r\nMulti-Release: true\r\n\r\nName: compat/lib/\r\nSealed: true\r\n\r\n'


def write_timed_jar(path):
    """A jar with an entry of a DOS time and one with an extended timestamp
    (its odd second only that field can hold)."""
    with zipfile.ZipFile(path, 'w') as archive:
        archive.writestr(zipfile.ZipInfo('times/dos.txt', (2021, 3, 4, 5, 6, 8)), b'dos\n')
        extended = zipfile.ZipInfo('times/extended.txt', (2020, 9, 13, 12, 26, 40))
        extended.extra = struct.pack('<HHBI', 0x5455, 5, 1, 1600000001)
        archive.writestr(extended, b'extended\n')
    return path


def setUpModule():
    global work, runtime, packages, jars, lib_entries
    work = Path(tempfile.mkdtemp(prefix='qov-compat-test-'))
    runtime = Runtime(JAVAC, shared=[work])
    sources = APPS / 'compatibility'
    base = files_under(runtime.compile(sources / 'base', work / 'base'))
    nine = files_under(runtime.compile(sources / 'v9', work / 'v9'))
    sealing = files_under(runtime.compile(sources / 'sealing', work / 'sealing'))
    classes = files_under(runtime.compile(sources / 'src', work / 'classes', '-cp', work / 'base'))
    lib_entries = {'META-INF/MANIFEST.MF': LIB_MANIFEST.encode(), 'META-INF/services/compat.Service': b'compat.lib.Lib\n',
                   **{n: d for n, d in classes.items() if n.startswith('compat/lib/')}}
    jars = [
        write_jar(work / 'app.jar', {'META-INF/MANIFEST.MF': MANIFEST.encode(), 'compat/data.txt': b'data\n',
                                     'compat/sibling.txt': b'sibling\n',
                                     **{n: d for n, d in classes.items() if not n.startswith('compat/lib/')}}),
        write_jar(work / 'lib.jar', lib_entries),
        write_jar(work / 'multi.jar', {'META-INF/MANIFEST.MF': MR_MANIFEST.encode(), 'compat/mr/which.txt': b'base\n',
                                       'META-INF/versions/9/compat/mr/which.txt': b'nine\n', **base, **sealing,
                                       **{f'META-INF/versions/9/{n}': d for n, d in nine.items()}}),
        write_jar(work / 'web.jar', {'static/': b'', 'static/index.html': b'<p>index</p>\n'}),
        write_timed_jar(work / 'times.jar'),
    ]
    libraries = [option for jar in jars[1:] for option in ('--lib', jar)]
    packages = {layout: runtime.package(QOV_PACK, LAUNCHER, work / f'compat-{layout}', jars[0], 'compat.Main',
                                        *libraries, *options)
                for layout, options in [('nested', []), ('unpacked', ['--unpack-lib', 'lib.jar', '--unpack-lib', 'web.jar']),
                                        ('flat', ['--flat'])]}


def tearDownModule():
    shutil.rmtree(work)


class Compatibility(unittest.TestCase):
    def both(self, name, layout, *args):
        """The packaged run and the java -cp run, each in a folder of its own."""
        results = []
        for how, command in [('packaged', [packages[layout]]),
                             ('java -cp', runtime.java('-cp', ':'.join(map(str, jars)), 'compat.Main'))]:
            folder = work / layout / name / how.replace(' ', '')
            folder.mkdir(parents=True)
            results.append(runtime.run([*command, *args], cwd=folder, timeout=120,
                                       env=environment(XDG_CACHE_HOME=str(work / 'cache'))))
        return results

    def test_same_output_and_status(self):
        lib = lib_entries['compat/lib/Lib.class']
        # (what, the lines both must print)
        cases = [
            # Both sides run on the runtime named, not on one the machine happens to have.
            ('runtime', [f'java.home: {runtime.java_home}']),
            ('urls', ['parsed back equal: true', 'parsed back reads: data', 'URI round trip: true', 'sibling: sibling', 'sibling by ..: sibling',
                      'missing: java.io.FileNotFoundException', 'length: 5', 'modified: true', 'content: data']),
            ('code-source', ['code source is a file: true', 'library code source is a file: true',
                             'same domain for one jar: true', 'class loader of the domain: true']),
            ('packages', ['compat: compat spec 4.5 qov specs / compat app 1.2.3 qov sealed true',
                          'compat.lib: lib spec null null / null 7 null sealed false']),
            # Java 8 reads no versioned entries.
            ('multi-release', ['class: 9', 'resource: nine'] if runtime.version >= 9 else
                              ['class: base', 'resource: base']),
            ('directories', ['static: true', 'static/: true', 'static/index.html: <p>index</p>',
                             'index relative to the folder: <p>index</p>', 'no such folder: null']),
            ('file-systems', ['exists: true true', 'walked: [index.html, static]', 'listed: [index.html]',
                              'index: <p>index</p>', 'missing: false', "path's URI opens: true",
                              'jar read from the cut URL: [static/, static/index.html]']),
            ('jar-files', ['entry name: compat/lib/Lib.class',
                           f'jar entry: compat/lib/Lib.class {len(lib)} {zlib.crc32(lib):x}',
                           'jar file URL ends: lib.jar',
                           f'entries: [{", ".join(lib_entries)}] {len(lib_entries)} {len(lib_entries)}',
                           'manifest: lib spec', 'service: compat.lib.Lib', 'missing entry: null',
                           f'root: null {len(lib_entries)}',
                           'DOS time: 2021-03-04 05:06:08 2021-03-04 05:06:08',
                           'extended time: 1600000001000 1600000001000']),
            ('loader-jars', ['jars: [app.jar, lib.jar, multi.jar, times.jar, web.jar]']),
            ('own-jar', ['own jar read as a file: true', "its class's URL names that file: jar true",
                         'class path: [app.jar, it, multi.jar, times.jar, web.jar]']),
            # The chain java -cp has, and the runtime's compiler found through it (every runtime here is a JDK).
            ('loader-chain', ['loaders up from the system loader: 2',
                              f'its parent defines java.sql: {str(runtime.version >= 9).lower()}',
                              "main class's loader is the system loader: true",
                              'context loader is the system loader: true', 'system compiler found: true']),
            ('url-factory', ['resource: data', 'parsed from text: data', 'custom scheme: custom']),
            ('system-loader', ['system loader loads the application: true', 'system resource: data',
                               "service: the library's service",
                               'handler saw: through a handler named in the configuration']),
            # Java 8's class-path loader says "loaded" where later ones say "defined".
            ('sealing', ['compat.Intruder: sealing violation: package compat is sealed',
                         "compat.lib.Late: sealing violation: can't seal package compat.lib: already "
                         + ('defined' if runtime.version >= 9 else 'loaded')]),
            ('uncaught', ['handler: main java.lang.IllegalStateException: escaped']),
            ('shutdown-hook', ['main returns', 'main alive in hook: false']),
        ]
        # Where a flat package differs by design: one jar, the executable, holds every class and resource, with
        # the application's manifest and the entry time of every entry qov-pack writes (1980-01-01 00:00, local).
        flat_entries = zipfile.ZipFile(packages['flat']).namelist()
        fixed_time = int(time.mktime((1980, 1, 1, 0, 0, 0, 0, 1, -1))) * 1000
        flat_differences = {
            'jar-files': ['entry name: compat/lib/Lib.class',
                          f'jar entry: compat/lib/Lib.class {len(lib)} {zlib.crc32(lib):x}',
                          f'jar file URL ends: {packages["flat"].name}',
                          f'entries: [{", ".join(flat_entries)}] {len(flat_entries)} {len(flat_entries)}',
                          'manifest: null', 'service: compat.lib.Lib', 'missing entry: null',
                          f'root: null {len(flat_entries)}',
                          'DOS time: 1980-01-01 00:00:00 1980-01-01 00:00:00',
                          f'extended time: {fixed_time} {fixed_time}'],
            # The executable is the jar a URL cut at its last "!/" names; a stream reader finds no entry at its start.
            'file-systems': [*dict(cases)['file-systems'][:-1], 'jar read from the cut URL: []'],
            # No loader and no class-path element names a packaged jar: the executable is the one element.
            'loader-jars': [f'jars: [{packages["flat"].name}]'],
            # One jar holds both packages, sealed as the one manifest says.
            'sealing': ['compat.Intruder: loaded', 'compat.lib.Late: loaded'],
            'own-jar': [*dict(cases)['own-jar'][:-1], 'class path: [it]'],
        }
        # A jar inside the executable is no file of its own: --unpack-lib is for libraries that need one.
        left_out = {('nested', 'own-jar')}
        # Java 8's zip file system reads no archive with bytes before it, as a flat package's executable has.
        left_out |= {('flat', 'file-systems')} if runtime.version < 9 else set()
        # What an unpacked jar changes: what the application sees of that jar and its folder.
        unpacked = {'code-source', 'packages', 'directories', 'file-systems', 'jar-files', 'loader-jars', 'own-jar',
                    'sealing'}
        for layout in packages:
            for what, lines in cases:
                if (layout, what) in left_out or (layout == 'unpacked' and what not in unpacked):
                    continue
                with self.subTest(layout=layout, what=what):
                    packaged, java = self.both(what, layout, what)
                    details = f'\npackaged stderr: {packaged.stderr.decode(errors="replace")}'
                    self.assertEqual(java.stdout.decode().splitlines(), lines)
                    self.assertEqual((packaged.returncode, packaged.stdout.decode().splitlines()),
                                     (java.returncode, flat_differences.get(what, lines) if layout == 'flat' else lines),
                                     details)

    def test_a_library_of_more_entries_than_the_classic_format_counts(self):
        # 70,000 entries need the format's 64-bit extensions (ZIP64): in the library jar, and in a flat
        # package, which the runtime's own class path reads with the launcher in front of the archive.
        classes = files_under(runtime.compile(APPS / 'wide', work / 'wide-classes'))
        app = write_jar(work / 'wide' / 'app.jar', {n: d for n, d in classes.items() if n.startswith('wide/')})
        big = work / 'wide' / 'big.jar'
        with zipfile.ZipFile(big, 'w', zipfile.ZIP_STORED) as archive:
            archive.writestr('big/Found.class', classes['big/Found.class'])
            for i in range(70000):
                archive.writestr(f'big/r/{i}.txt', str(i))
        expected = ['class: found among 70,000 entries', 'big/r/0.txt: 0', 'big/r/65535.txt: 65535',
                    'big/r/69999.txt: 69999', 'missing: null']
        java = runtime.run(runtime.java('-cp', f'{app}:{big}', 'wide.Main'), cwd=work, timeout=120)
        self.assertEqual((java.returncode, java.stdout.decode().splitlines()), (0, expected), java.stderr)
        for layout, options in [('nested', []), ('flat', ['--flat'])]:
            with self.subTest(layout):
                package = runtime.package(QOV_PACK, LAUNCHER, work / f'wide-{layout}', app, 'wide.Main',
                                          '--lib', big, *options)
                packaged = runtime.run([package], cwd=work, timeout=120,
                                       env=environment(XDG_CACHE_HOME=str(work / 'cache')))
                self.assertEqual((packaged.returncode, packaged.stdout.decode().splitlines()), (0, expected),
                                 packaged.stderr)
                if layout == 'flat':
                    on_its_own = runtime.run(runtime.java('-cp', package, 'wide.Main'), cwd=work, timeout=120)
                    self.assertEqual(on_its_own.stdout.decode().splitlines(), expected, on_its_own.stderr)

    def test_an_initialiser_that_throws_ends_as_under_java(self):
        for layout in packages:
            with self.subTest(layout):
                packaged, java = self.both('static-init-stderr', layout, 'static-init')
                self.assertEqual((packaged.returncode, java.returncode), (1, 1))
                for result in (packaged, java):
                    self.assertIn(b'Exception in thread "main" java.lang.ExceptionInInitializerError', result.stderr)
                    self.assertIn(b'static initialiser fails', result.stderr)


    def test_an_unpacked_jar_in_the_cache(self):
        cache = work / 'own-cache'
        folder = work / 'own-cache-runs'
        folder.mkdir()

        def own_jar(cache_home):
            result = runtime.run([packages['unpacked'], 'own-jar'], cwd=folder, timeout=120,
                                 env=environment(XDG_CACHE_HOME=str(cache_home), QOV_TRACE='1'))
            return result.returncode, result.stdout.decode().splitlines(), result.stderr.decode(errors='replace')

        def unpacked_lib():
            [file] = (cache / 'qov' / 'libraries').glob('*/lib.jar')
            return file

        expected = ['own jar read as a file: true', "its class's URL names that file: jar true",
                    'class path: [app.jar, it, multi.jar, times.jar, web.jar]']
        status, lines, trace = own_jar(cache)
        self.assertEqual((status, lines), (0, expected), trace)
        self.assertEqual(trace.count('library u: unpacked into'), 2, trace)
        status, lines, trace = own_jar(cache)
        self.assertEqual((status, lines), (0, expected), trace)
        self.assertNotIn('unpacked into', trace)
        self.assertIn(f'library u: {unpacked_lib().parent}/: whole', trace)

        damaged = bytearray(unpacked_lib().read_bytes())
        damaged[len(damaged) // 2] ^= 0xFF
        unpacked_lib().write_bytes(bytes(damaged))
        status, lines, trace = own_jar(cache)
        self.assertEqual((status, lines), (0, expected), trace)
        self.assertIn(f'library u: {unpacked_lib()} is damaged: unpacked again', trace)

        # A cache that cannot be made: the jars are served from the executable, as every other one.
        (work / 'not-a-folder').write_text('')
        status, lines, trace = own_jar(work / 'not-a-folder')
        self.assertEqual(lines[:1], ['own jar read as a file: false'], trace)
        self.assertIn('library u: libs/lib.jar is served from the executable', trace)

    def test_every_launch_form_the_runtime_has(self):
        # Mains that are instance methods, take no arguments or are not public run where java runs them (Java 25
        # on, 21 to 24 with preview features enabled), by its choice between two; where java calls none (nor
        # ever in a class it cannot make an object of), the launch says so with message 8.
        forms = write_jar(work / 'forms.jar', files_under(runtime.compile(APPS / 'launch_forms', work / 'forms')))
        previews = [[], ['--enable-preview']] if runtime.version >= 21 else [[]]
        (work / 'form-packages').mkdir()
        for main_class in ['Classic', 'PackageStatic', 'InstanceMain', 'NoArguments', 'StaticNoArguments',
                           'BothForms', 'Inherited', 'PrivateConstructor']:
            for preview in previews:
                with self.subTest(main_class, preview=preview):
                    options = [option for flag in preview for option in ('--option', flag)]
                    executable = runtime.package(QOV_PACK, LAUNCHER, work / 'form-packages' / f'{main_class}{len(preview)}',
                                                 forms, f'forms.{main_class}', *options)
                    java = runtime.run(runtime.java(*preview, '-cp', forms, f'forms.{main_class}', 'a', 'b'), work, 120)
                    packaged = runtime.run([executable, 'a', 'b'], work, 120)
                    runs = main_class == 'Classic' or (main_class != 'PrivateConstructor'
                                                       and (runtime.version >= 25 or bool(preview)))
                    self.assertEqual(java.returncode == 0, runs, java.stderr)
                    expected = (0, java.stdout) if runs else (8, MESSAGES[8].encode() + b'\n')
                    self.assertEqual((packaged.returncode, packaged.stdout), expected, packaged.stderr)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
