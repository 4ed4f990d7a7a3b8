#!/usr/bin/env python3
"""Round trips through qov-pack: packages are written, then read back by the
JDK's jar tool, Python's zipfile and a record-by-record walk of the raw bytes
(relative offsets, versions, flags, methods, comment). Bad input must fail
with one error line and leave no file behind. The jars' manifests give the
main class and further libraries as `java -jar` reads them, and names that
several jars hold are reported with the jar the launcher serves them from.
Windows packages carry the application manifest the options ask for.
Usage: test_qov_pack.py QOV_PACK JAR CLASS_DIR APP_JAR LIB_JAR LAUNCHER JAVAC JAVA"""
import hashlib
import io
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'launcher'))
from launcher_fixtures import compile_java, environment, files_under, run as launch, write_sparse_jar  # noqa: E402
from windows_image import COMMON_CONTROLS, WINDOWS_7_TO_11, archive_start, check_layout, manifest_settings, \
    manifest_text, resources, small_image  # noqa: E402

QOV_PACK, JAR, CLASS_DIR, APP_JAR, LIB_JAR, LAUNCHER, JAVAC, JAVA, CLASS_NAMES = sys.argv[1:10]
SUPPORT_CLASSES = [f'{name}.class' for name in CLASS_NAMES.split(';')]  # in the order the build lists them
# What a package holds of the launcher's own: the support classes, then the file that lists their service.
SUPPORT_ENTRIES = [*SUPPORT_CLASSES, 'META-INF/services/java.nio.file.spi.FileSystemProvider']
MAIN_CLASS = 'com.example.hello.Main'
# A stand-in launcher image holding ZIP signatures of its own, even an end
# record: readers must go by the archive's last end record and its offsets.
IMAGE = b'\x7fELF' + b'\0' * 60 + b'PK\x03\x04' + b'PK\x01\x02' + b'PK\x05\x06' + b'\0' * 18 + os.urandom(3000)


def run(*args):
    return subprocess.run([QOV_PACK, *map(str, args)], capture_output=True, text=True)


def read_archive(data):
    """Walks the archive from its last end record and checks that every record
    follows the previous one directly, with offsets counted from the archive's
    start. Returns (archive start, entries, comment); each entry a dict."""
    end = data.rindex(b'PK\x05\x06')
    _, disk, directory_disk, count_here, count, directory_size, directory_offset, comment_length = \
        struct.unpack_from('<IHHHHIIH', data, end)
    assert (disk, directory_disk, count_here) == (0, 0, count)
    start = end - directory_size - directory_offset
    comment = data[end + 22:]
    assert comment_length == len(comment)
    entries, at, expected_local = [], start + directory_offset, 0
    for _ in range(count):
        (signature, made_by, needed, flags, method, time, date, crc, compressed, size, name_length, extra_length,
         comment_length, disk_start, internal, external, local) = struct.unpack_from('<IHHHHHHIIIHHHHHII', data, at)
        assert signature == 0x02014B50
        name = data[at + 46:at + 46 + name_length].decode()
        at += 46 + name_length + extra_length + comment_length
        assert local == expected_local, f'{name}: entries must follow each other'
        fields = struct.unpack_from('<IHHHHHIIIHH', data, start + local)
        assert fields == (0x04034B50, needed, flags, method, time, date, crc, compressed, size, name_length, 0), name
        assert data[start + local + 30:start + local + 30 + name_length] == name.encode()
        payload_at = start + local + 30 + name_length
        payload = data[payload_at:payload_at + compressed]
        content = zlib.decompress(payload, -15) if method == 8 else payload
        assert zlib.crc32(content) == crc and len(content) == size, name
        expected_local = payload_at + compressed - start
        entries.append(dict(name=name, method=method, made_by=made_by, needed=needed, flags=flags,
                            extra=extra_length, comment=comment_length, attributes=(disk_start, internal, external),
                            content=content))
    assert directory_offset == expected_local, 'the central directory follows the last entry'
    assert at == end, 'the end record follows the central directory'
    return start, entries, comment


class PackageTest(unittest.TestCase):
    """A scratch folder with a stand-in launcher image, and ways to write jars and packages into it. Windows
    targets get stand-in program images of their own, kept outside the folder."""

    @classmethod
    def setUpClass(cls):
        cls.images = Path(tempfile.mkdtemp(prefix='qov-pack-images-'))
        for target, pe32_plus in [('windows-x86', False), ('windows-x64', True)]:
            (cls.images / target).write_bytes(small_image(pe32_plus, f'{target} stand-in'.encode()))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.images)

    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix='qov-pack-test-'))
        self.launcher = self.dir / 'launcher'
        self.launcher.write_bytes(IMAGE)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def pack(self, *args, output='app', main_jar=APP_JAR, main_class=MAIN_CLASS, launcher=None, target='linux-x86_64'):
        stand_in = self.images / target if target.startswith('windows') else self.launcher
        result = run('--main-jar', main_jar, '--main-class', main_class, '--target', target,
                     '--launcher', launcher or stand_in, '-o', self.dir / output, *args)
        return result, self.dir / output

    def jar(self, name, entries):
        path = self.dir / name
        path.parent.mkdir(parents=True, exist_ok=True)
        with zipfile.ZipFile(path, 'w') as z:
            for entry, text in entries.items():
                z.writestr(entry, text)
        return path


class Packaging(PackageTest):
    def test_round_trip(self):
        cases = [
            ('every setting, jars stored', [
                '--lib', LIB_JAR, '--lib', self.jar('extra/more.jar', {'x/Y.class': 'y'}),
                '--minjre', '1.6', '--option', '-Xmx256m', '--option=-Dfile.encoding=UTF-8',
                '--property', 'a=1', '--property', 'b=two words', '--classpath', 'lib/a.jar;lib/b.jar',
                '--classpath', '%APPDATA%\\x', '--jvmdll', 'C:\\jre\\bin\\client\\jvm.dll', '--jre-order', 'sc'],
             b'mainclass com.example.hello.Main\r\nminjre 1.6\r\noption -Xmx256m\r\noption -Dfile.encoding=UTF-8\r\n'
             b'property a=1\r\nproperty b=two words\r\nclasspath lib/a.jar;lib/b.jar\r\nclasspath %APPDATA%\\x\r\n'
             b'jvmdll C:\\jre\\bin\\client\\jvm.dll\r\njre_order sc\r\njarorder given\r\n',
             ['libs/greeting.jar', 'libs/more.jar'], 0),
            ('main jar only', [], b'mainclass com.example.hello.Main\r\n', [], 0),
            ('deflated jars', ['--deflate-jars', '--lib', LIB_JAR], b'mainclass com.example.hello.Main\r\n',
             ['libs/greeting.jar'], 8),
            ('--store-jars, the default', ['--store-jars', '--lib', LIB_JAR], b'mainclass com.example.hello.Main\r\n',
             ['libs/greeting.jar'], 0),
        ]
        classes = {name: (Path(CLASS_DIR) / name).read_bytes() for name in SUPPORT_CLASSES}
        for what, args, configuration, libraries, jar_method in cases:
            with self.subTest(what):
                result, package = self.pack(*args)
                self.assertEqual((result.returncode, result.stderr), (0, ''))
                data = package.read_bytes()
                self.assertEqual(data[:len(IMAGE)], IMAGE)
                start, entries, comment = read_archive(data)
                self.assertEqual(start, len(IMAGE))
                self.assertEqual(comment, configuration)
                names = [e['name'] for e in entries]
                self.assertEqual(names, ['hello.jar', *SUPPORT_ENTRIES, *libraries])
                for e in entries:
                    self.assertEqual((e['made_by'], e['needed'], e['flags'], e['extra'], e['comment'],
                                      e['attributes']), (20, 20, 0, 0, 0, (0, 0, 0)), e['name'])
                    self.assertEqual(e['method'], jar_method if e['name'].endswith('.jar') else 8, e['name'])
                self.assertEqual(entries[0]['content'], Path(APP_JAR).read_bytes())
                self.assertEqual({e['name']: e['content'] for e in entries[1:1 + len(SUPPORT_CLASSES)]}, classes)
                if libraries:
                    self.assertEqual(entries[1 + len(SUPPORT_ENTRIES)]['content'], Path(LIB_JAR).read_bytes())

                # The JDK's reader and Python's accept the leading image alike.
                listed = subprocess.run([JAR, 'tf', package], capture_output=True, text=True, check=True).stdout
                self.assertEqual(listed.split(), names)
                with zipfile.ZipFile(package) as z:
                    self.assertIsNone(z.testzip())
                    self.assertEqual(z.namelist(), names)
                    self.assertEqual(z.comment, configuration)

                self.assertEqual(stat.S_IMODE(package.stat().st_mode), 0o755)
                self.assertEqual(self.pack(*args, output='again')[0].returncode, 0)
                self.assertEqual((self.dir / 'again').read_bytes(), data, 'packages are reproducible')

    def test_configuration_lines_of_options(self):
        # (what, options, target, configuration after the mainclass line)
        lib_digest = hashlib.sha256(Path(LIB_JAR).read_bytes()).hexdigest()
        cases = [
            ('the Java version', ['--min-java', '11'], 'linux-x86_64', b'minjava 11\r\n'),
            ('both minimums', ['--min-java', '1.8', '--minjre', '1.6'], 'linux-x86_64',
             b'minjre 1.6\r\nminjava 1.8\r\n'),
            ('a runtime for Linux', ['--runtime-dir', 'runtime/'], 'linux-x86_64',
             b'jvmdll runtime/lib/server/libjvm.so\r\n'),
            ('a runtime for Windows', ['--runtime-dir', 'app/jre', '--jre-order', 'c'], 'windows-x86',
             b'jvmdll app\\jre\\bin\\server\\jvm.dll\r\njre_order c\r\n'),
            ('a library unpacked, by the digest of its bytes', ['--lib', LIB_JAR, '--unpack-lib', Path(LIB_JAR).name],
             'linux-x86_64', f'unpacklib {lib_digest} libs/{Path(LIB_JAR).name}\r\n'.encode()),
            # The launcher searches jars by name unless told to take them in the order given.
            ('libraries given in the order of their names', ['--lib', self.jar('order/a.jar', {'a': 'a'}),
                                                             '--lib', self.jar('order/bb.jar', {'b': 'b'})],
             'linux-x86_64', b''),
            ('libraries given in another order', ['--lib', self.jar('order/bb.jar', {'b': 'b'}),
                                                  '--lib', self.jar('order/a.jar', {'a': 'a'})],
             'linux-x86_64', b'jarorder given\r\n'),
            ('a flat package holds no jars to search', ['--flat', '--lib', self.jar('order/bb.jar', {'b': 'b'}),
                                                        '--lib', self.jar('order/a.jar', {'a': 'a'})],
             'linux-x86_64', b'layout flat\r\n'),
        ]
        for what, args, target, configuration in cases:
            with self.subTest(what):
                result, package = self.pack(*args, target=target)
                self.assertEqual((result.returncode, result.stderr), (0, ''))
                self.assertEqual(read_archive(package.read_bytes())[2],
                                 b'mainclass com.example.hello.Main\r\n' + configuration)

    def test_list_reads_back_configuration_and_entries(self):
        result, package = self.pack('--lib', LIB_JAR, '--minjre', '1.6', '--option', '-Xmx64m')
        self.assertEqual(result.returncode, 0)
        listing = run('--list', package)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        lines = listing.stdout.splitlines()
        configuration = lines[:lines.index(next(l for l in lines if l.startswith('entries')))]
        self.assertEqual([l.strip() for l in configuration[1:]],
                         ['mainclass com.example.hello.Main', 'minjre 1.6', 'option -Xmx64m'])
        entries = [l.split()[1] for l in lines[len(configuration) + 1:]]
        self.assertEqual(entries, ['hello.jar', *SUPPORT_ENTRIES, 'libs/greeting.jar'])
        self.assertEqual(run('--list', APP_JAR).returncode, 0)
        not_a_package = self.dir / 'notes.txt'
        not_a_package.write_text('no archive here')
        self.assertEqual(run('--list', not_a_package).returncode, 1)

    def test_splash_image(self):
        # The format decides the entry's name, whatever the file is called; the image is stored as it is.
        cases = [('PNG', b'\x89PNG\r\n\x1a\n', 'png'), ('GIF 89a', b'GIF89a', 'gif'), ('GIF 87a', b'GIF87a', 'gif'),
                 ('JPEG', b'\xff\xd8\xff\xe0', 'jpg')]
        for what, signature, extension in cases:
            with self.subTest(what):
                image = self.dir / what.replace(' ', '-')
                image.write_bytes(signature + b' image data')
                result, package = self.pack('--lib', LIB_JAR, '--option', '-Xmx64m', '--splash', image)
                self.assertEqual((result.returncode, result.stderr), (0, ''))
                _, entries, comment = read_archive(package.read_bytes())
                entry = f'com/morvelan/qov/splash.{extension}'
                self.assertEqual([e['name'] for e in entries], ['hello.jar', *SUPPORT_ENTRIES, entry,
                                                                 'libs/greeting.jar'])
                splash = entries[1 + len(SUPPORT_ENTRIES)]
                self.assertEqual((splash['method'], splash['content']), (0, image.read_bytes()))
                self.assertEqual(comment, f'mainclass {MAIN_CLASS}\r\noption -Xmx64m\r\nsplash {entry}\r\n'.encode())
                listing = run('--list', package).stdout.splitlines()
                self.assertIn(f'  splash {entry}', listing)
                self.assertTrue(any(line.endswith(f'  {entry}') for line in listing), listing)

    def test_configuration_limit(self):
        # "mainclass com.example.hello.Main\r\n" is 34 bytes, "option \r\n" 9 more.
        fill = 2048 - 34 - 9
        result, package = self.pack('--option', 'x' * fill)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(read_archive(package.read_bytes())[2]), 2048)
        result, package = self.pack('--option', 'x' * (fill + 1), output='over')
        self.assertEqual(result.returncode, 1)
        self.assertIn('2049 bytes', result.stderr)
        self.assertFalse(package.exists())

    def test_main_class_check(self):
        cases = [('in the main jar', [], MAIN_CLASS, False),
                 ('in a library', ['--lib', LIB_JAR], 'com.example.greeting.Greeter', False),
                 ('nowhere', ['--lib', LIB_JAR], 'com.example.Elsewhere', True)]
        for what, args, main_class, warns in cases:
            with self.subTest(what):
                result, package = self.pack(*args, main_class=main_class)
                self.assertEqual(result.returncode, 0)
                self.assertEqual('qov-pack: warning:' in result.stderr, warns, result.stderr)
                self.assertTrue(package.exists())

    def test_bad_input_leaves_no_file(self):
        text = self.dir / 'notes.jar'
        text.write_text('not an archive\n' * 10)
        misnamed = self.jar('app.zip', {'a': 'b'})
        same_name = self.jar('other/greeting.jar', {'a': 'b'})
        splash = self.dir / 'splash.png'
        splash.write_bytes(b'\x89PNG\r\n\x1a\n image data')
        cases = [
            ('missing jar', dict(main_jar=self.dir / 'missing.jar'), [], 'cannot read'),
            ('directory as jar', dict(main_jar=self.dir), [], 'cannot read'),
            ('missing library', {}, ['--lib', self.dir / 'missing.jar'], 'cannot read'),
            ('missing launcher', dict(launcher=self.dir / 'none'), [], 'cannot read'),
            ('not a ZIP archive', dict(main_jar=text), [], 'not a ZIP archive'),
            ('library not a ZIP archive', {}, ['--lib', text], 'not a ZIP archive'),
            ('not named .jar', dict(main_jar=misnamed), [], 'must end in .jar'),
            ('same library name twice', {}, ['--lib', LIB_JAR, '--lib', same_name], 'two libraries'),
            ('unpacking a library not packaged', {}, ['--lib', LIB_JAR, '--unpack-lib', 'other.jar'],
             '--unpack-lib other.jar: the package holds no library of that file name'),
            ('a damaged Log4j 2 plugin cache to merge', {},
             ['--flat', '--lib', self.jar('damaged/log4j.jar', {LOG4J2_PLUGINS: b'\0\0\0\1\0\x09cut'})],
             f'cannot merge {LOG4J2_PLUGINS} of libs/log4j.jar: it is not a Log4j 2 plugin cache'),
            ('line feed', {}, ['--option', '-Xmx1m\nminjre 9.9'], 'line break'),
            ('carriage return', {}, ['--property', 'a=1\r'], 'line break'),
            ('end record signature', {}, ['--property', 'a=PK\x05\x06'], 'control character'),
            ('malformed minjre', {}, ['--minjre', '17.'], 'a version of the form'),
            ('minjre without a number', {}, ['--minjre', 'latest'], 'a version of the form'),
            ('malformed min-java', {}, ['--min-java', '1.'], '--min-java needs a version of the form'),
            ('an absolute runtime directory', {}, ['--runtime-dir', '/opt/jre'], 'relative to the executable'),
            ('output is the main jar', dict(main_jar=self.jar('app.jar', {'a': 'b'}), output='app.jar'), [],
             'also an input'),
            ('output is the launcher', dict(output='launcher'), [], 'also an input'),
            ('missing splash image', {}, ['--splash', self.dir / 'missing.png'], 'cannot read'),
            ('splash image not an image', {}, ['--splash', text], 'is not a PNG, GIF or JPEG image'),
            ('output is the splash image', dict(output='splash.png'), ['--splash', splash], 'also an input'),
        ]
        previous = b'an older package'
        for what, where, args, message in cases:
            with self.subTest(what):
                output = where.pop('output', 'app')
                target = self.dir / output
                before = target.read_bytes() if target.exists() else previous
                target.write_bytes(before)
                result, _ = self.pack(*args, output=output, **where)
                self.assertEqual(result.returncode, 1)
                self.assertRegex(result.stderr, f'^qov-pack: error: [^\\n]*{message}[^\\n]*\\n$')
                self.assertEqual(target.read_bytes(), before, 'the existing file stays untouched')
                self.assertEqual([p for p in self.dir.iterdir() if '.part' in p.name], [])

    def test_command_line(self):
        required = ['--main-jar', APP_JAR, '--main-class', MAIN_CLASS, '--target', 'linux-x86_64', '-o', 'x']
        windows = [*required[:5], 'windows-x64', '-o', 'x']
        cases = [
            ('unknown option', ['--frobnicate'], 'unknown option'),
            ('missing value', ['--main-jar'], 'needs a value'),
            ('empty value', [*required, '--minjre='], 'non-empty'),
            ('missing -o', required[:-2], '-o is required'),
            ('unknown target', [*required[:5], 'windows-arm64', '-o', 'x'], 'unknown target'),
            ('single option twice', [*required, '--output', 'y'], 'more than once'),
            ('--list with more', ['--list', APP_JAR, '--store-jars'], 'nothing else'),
            ('two runtime libraries', [*required, '--jvmdll', 'jvm.dll', '--runtime-dir', 'jre'], 'give one'),
            ('a bundled runtime and --jvmdll', [*required, '--bundle-runtime', 'jre', '--jvmdll', 'jvm.dll'],
             '--jvmdll and --bundle-runtime both name the runtime library; give one'),
            ('a bundled runtime and --runtime-dir', [*required, '--runtime-dir', 'jre', '--bundle-runtime', 'jre'],
             '--runtime-dir and --bundle-runtime both name the runtime library; give one'),
            ('--icon for Linux', [*required, '--icon', 'app.ico'], 'Windows targets only'),
            ('--gui for Linux', [*required, '--gui'], 'Windows targets only'),
            ('--version-info for Linux', [*required, '--version-info', 'ProductName=x'], 'Windows targets only'),
            ('--execution-level for Linux', [*required, '--execution-level', 'asInvoker'], 'Windows targets only'),
            ('--utf8-code-page for Linux', [*required, '--utf8-code-page'], 'Windows targets only'),
            ('--version-info without a text', [*windows, '--version-info', 'ProductName='], 'KEY=VALUE'),
            ('--version-info without a key', [*windows, '--version-info', 'ProductName'], 'KEY=VALUE'),
            ('--version-info unknown key', [*windows, '--version-info', 'Flavour=x'], "unknown --version-info key"),
            ('--version-info key twice', [*windows, '--version-info', 'ProductName=a', '--version-info=ProductName=b'],
             'more than once'),
            ('--class-data-cache without --flat', [*required, '--class-data-cache'], 'needs --flat'),
            ('nothing at all', [], 'nothing to do'),
            ('--flat with --deflate-jars', [*required, '--flat', '--deflate-jars'], 'a --flat package'),
            ('--flat with --unpack-lib', [*required, '--flat', '--unpack-lib', 'a.jar'], 'a --flat package'),
            ('--unpack-lib twice', [*required, '--unpack-lib', 'a.jar', '--unpack-lib=a.jar'], 'more than once'),
        ]
        for what, args, message in cases:
            with self.subTest(what):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
        for option, expected in [('--help', '--deflate-jars'), ('--help', '--no-manifest-class-path'), ('--help', '--flat'),
                                 ('--help', '--class-data-cache   (needs --flat)'), ('--help', '--bundle-runtime DIR'),
                                 ('--version', 'qov-pack ')]:
            result = run(option)
            self.assertEqual(result.returncode, 0)
            self.assertIn(expected, result.stdout)

    def test_default_launcher_beside_the_tool(self):
        # (layout, where the tool is, where the launchers are); an installed
        # tool prefers its installed launchers to a build tree's beside them.
        layouts = [('built', 'build/linux-x86_64/tools', 'build/{target}/launcher', None),
                   ('installed', 'qov/bin', 'qov/share/qov/launchers/{target}', '{target}/launcher')]
        images = [('windows-x64', [], 'qov.exe'), ('windows-x64', ['--gui'], 'qovw.exe'),
                  ('windows-x86', [], 'qov.exe'), ('windows-x86', ['--gui'], 'qovw.exe'), ('linux-x86_64', [], 'qov')]
        for layout, tools, launchers, decoys in layouts:
            tools = self.dir / layout / tools
            tools.mkdir(parents=True)
            shutil.copy(QOV_PACK, tools)
            for target, options, file_name in images:
                with self.subTest(layout=layout, target=target, options=options):
                    image = self.dir / layout / launchers.format(target=target) / file_name
                    args = [tools / 'qov-pack', '--main-jar', APP_JAR, '--main-class', MAIN_CLASS, '--target', target,
                            *options, '-o', self.dir / 'app']
                    if decoys:
                        decoy = self.dir / layout / decoys.format(target=target) / file_name
                        decoy.parent.mkdir(parents=True, exist_ok=True)
                        decoy.write_bytes(b'a build tree beside the installed tool')
                    else:
                        missing = subprocess.run(args, capture_output=True, text=True)
                        self.assertEqual(missing.returncode, 1)
                        self.assertIn(str(image), missing.stderr)
                    image.parent.mkdir(parents=True, exist_ok=True)
                    contents = f'{target} {file_name}'.encode() * 100
                    image.write_bytes(small_image(target == 'windows-x64', contents) if target != 'linux-x86_64'
                                      else contents)
                    self.assertEqual(subprocess.run(args).returncode, 0)
                    self.assertIn(contents, (self.dir / 'app').read_bytes())

    def test_target_defaults_to_this_machine(self):
        given, _ = self.pack(output='given')
        self.assertEqual(given.returncode, 0, given.stderr)
        result = run('--main-jar', APP_JAR, '--main-class', MAIN_CLASS, '--launcher', self.launcher,
                     '-o', self.dir / 'default')
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual((self.dir / 'default').read_bytes(), (self.dir / 'given').read_bytes())

    def test_a_windows_package_of_4_gib_is_refused(self):
        # Windows starts no larger executable; Linux has no such limit (the launch tests run one).
        padding_size = 3 << 29
        if shutil.disk_usage(self.dir).free < 4 * 3 * padding_size:
            self.skipTest('less than 18 GiB free for a package of 4 GiB')
        padding = [write_sparse_jar(self.dir / f'padding{i}.jar', f'padding/{i}.bin'.encode(), padding_size)
                   for i in range(3)]
        result, output = self.pack(*[option for jar in padding for option in ('--lib', jar)], output='app.exe',
                                   target='windows-x64')
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn('a Windows executable must be smaller than 4 GiB; this package would have', result.stderr)
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ['launcher', 'padding0.jar', 'padding1.jar',
                                                                        'padding2.jar'])

    def test_bad_icon_leaves_no_file(self):
        def icon(count=1, kind=1, entries=None, data=b''):
            """An .ico file: header, directory entries (size, offset), then data."""
            entries = entries if entries is not None else [(len(data), 6 + 16 * count)] * count
            directory = b''.join(struct.pack('<BBBBHHII', 16, 16, 0, 0, 1, 32, *e) for e in entries)
            return struct.pack('<HHH', 0, kind, count) + directory + data

        bitmap = struct.pack('<I', 40) + b'\0' * 100
        cases = [
            ('empty file', b'', 'no icon header'),
            ('not an icon', b'GIF89a' + b'\0' * 40, 'no icon header'),
            ('a cursor', icon(kind=2, data=bitmap), 'no icon header'),
            ('no image', icon(count=0), 'holds no image'),
            ('directory cut short', icon(count=3, entries=[(len(bitmap), 54)]), 'directory is cut short'),
            ('image beyond the file', icon(entries=[(len(bitmap) + 1, 22)], data=bitmap), 'outside the file'),
            ('empty image', icon(entries=[(0, 22)], data=bitmap), 'outside the file'),
            ('image over the directory', icon(entries=[(len(bitmap), 2)], data=bitmap), 'overlaps the directory'),
            ('neither bitmap nor PNG', icon(data=b'JFIF' + b'\0' * 60), 'neither a bitmap nor a PNG'),
        ]
        for what, contents, message in cases:
            with self.subTest(what):
                path = self.dir / 'app.ico'
                path.write_bytes(contents)
                result, package = self.pack('--icon', path, target='windows-x64')
                self.assertEqual(result.returncode, 1)
                self.assertRegex(result.stderr,
                                 f'^qov-pack: error: [^\\n]*is not an icon file: [^\\n]*{message}[^\\n]*\\n$')
                self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ['app.ico', 'launcher'])
        result, _ = self.pack('--icon', self.dir / 'missing.ico', target='windows-x64')
        self.assertRegex(result.stderr, '^qov-pack: error: cannot read [^\\n]*missing.ico\\n$')
        # A good icon, but the stand-in image is no Windows program.
        (self.dir / 'app.ico').write_bytes(icon(data=bitmap))
        result, package = self.pack('--icon', self.dir / 'app.ico', target='windows-x86', launcher=self.launcher)
        self.assertRegex(result.stderr, '^qov-pack: error: [^\\n]*not a usable Windows program image: no MZ header\\n$')
        self.assertFalse(package.exists())

class ApplicationManifest(PackageTest):
    """The manifest of every Windows package, read back by wrestool and parsed: the execution level asked for,
    the systems it was made for, the common controls for the windowed launcher, UTF-8 as the code page."""

    def test_manifest_for_each_option(self):
        controls = [COMMON_CONTROLS]
        # (what, options, execution level, dependencies, active code page)
        cases = [
            ('console, by default', [], 'asInvoker', [], None),
            ('asInvoker given', ['--execution-level', 'asInvoker'], 'asInvoker', [], None),
            ('highestAvailable', ['--execution-level', 'highestAvailable'], 'highestAvailable', [], None),
            ('requireAdministrator', ['--execution-level=requireAdministrator'], 'requireAdministrator', [], None),
            ('UTF-8 code page', ['--utf8-code-page'], 'asInvoker', [], 'UTF-8'),
            ('windowed', ['--gui'], 'asInvoker', controls, None),
            ('windowed with every option', ['--gui', '--execution-level', 'highestAvailable', '--utf8-code-page'],
             'highestAvailable', controls, 'UTF-8'),
        ]
        for target in ('windows-x86', 'windows-x64'):
            for what, args, level, dependencies, code_page in cases:
                with self.subTest(target=target, what=what):
                    result, package = self.pack(*args, target=target, output='app.exe')
                    self.assertEqual((result.returncode, result.stderr), (0, ''))
                    data = package.read_bytes()
                    check_layout(self, data[:archive_start(data)])
                    self.assertEqual(resources(package, '--type=24'), [(24, 1, 1033)])
                    self.assertEqual(manifest_settings(manifest_text(package)),
                                     ((level, 'false'), WINDOWS_7_TO_11, dependencies, code_page))
                    self.assertIn(f'{target} stand-in'.encode(), data, 'the image is the stand-in')

    def test_unknown_execution_level_writes_nothing(self):
        for level in ['requireadministrator', 'admin', 'asInvoker uiAccess']:
            with self.subTest(level):
                result, package = self.pack('--execution-level', level, target='windows-x64', output='app.exe')
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr, f"qov-pack: unknown --execution-level '{level}' "
                                                "(asInvoker, highestAvailable or requireAdministrator)\n")
                self.assertFalse(package.exists())


def manifest(*lines):
    """A manifest's text: its main section, CR LF line ends, an empty line at the end."""
    return ''.join(f'{line}\r\n' for line in ('Manifest-Version: 1.0', *lines, ''))


class ManifestClassPath(PackageTest):
    """The main jar's manifest stands in for --main-class and names libraries, as `java -jar` reads it."""

    def libraries(self, package):
        return [name for name in zipfile.ZipFile(package).namelist() if name.startswith('libs/')]

    def warnings(self, result):
        return [line[len('qov-pack: warning: '):] for line in result.stderr.splitlines()]

    def test_main_class_from_the_manifest(self):
        cases = [
            ('dotted', ['Main-Class: com.example.hello.Main'], [], 'com.example.hello.Main'),
            ('slashes, continued, any case', ['main-class: com/example/hel', ' lo/Main '], [], 'com.example.hello.Main'),
            ('--main-class wins', ['Main-Class: com.example.Other'], ['--main-class', 'a.B'], 'a.B'),
        ]
        for what, lines, args, expected in cases:
            with self.subTest(what):
                jar = self.jar(f'{what}/app.jar', {'META-INF/MANIFEST.MF': manifest(*lines), 'x.txt': 'x'})
                result = run('--main-jar', jar, '--target', 'linux-x86_64', '--launcher', self.launcher,
                             '-o', self.dir / 'app', *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(read_archive((self.dir / 'app').read_bytes())[2], f'mainclass {expected}\r\n'.encode())
        for what, entries in [('no Main-Class', {'META-INF/MANIFEST.MF': manifest('Class-Path: a.jar')}),
                              ('no manifest', {'x.txt': 'x'})]:
            with self.subTest(what):
                result = run('--main-jar', self.jar('bare.jar', entries), '--target', 'linux-x86_64',
                             '--launcher', self.launcher, '-o', self.dir / 'bare')
                self.assertEqual(result.returncode, 2)
                self.assertIn('--main-class is required', result.stderr)
                self.assertFalse((self.dir / 'bare').exists())

    def test_class_path_is_followed_as_java_follows_it(self):
        # app/application.jar names jars beside it, below it, above it and by absolute path; lib/a b.jar names
        # its own neighbour and app/application.jar again; a link is resolved against its own folder.
        absolute = self.jar('elsewhere/absolute.jar', {'abs.txt': 'a'})
        self.jar('app/lib/a b.jar', {'META-INF/MANIFEST.MF': manifest('Class-Path: c.jar ../application.jar')})
        self.jar('app/lib/c.jar', {'META-INF/MANIFEST.MF': manifest('Class-Path: a%20b.jar'), 'c.txt': 'c'})
        self.jar('up.jar', {'up.txt': 'u'})
        self.jar('real/linked.jar', {'META-INF/MANIFEST.MF': manifest('Class-Path: beside-link.jar')})
        (self.dir / 'app' / 'linked.jar').symlink_to(self.dir / 'real' / 'linked.jar')
        self.jar('app/beside-link.jar', {'l.txt': 'l'})
        (self.dir / 'app' / 'folder').mkdir()
        (self.dir / 'app' / 'notes.jar').write_text('not an archive')
        class_path = ('Class-Path: lib/a%20b.jar ./lib/../../up.jar  linked.jar', f'  {absolute} missing.jar folder',
                      '  classes/ http://example.org/x.jar notes.jar lib/a%2.jar')
        main_jar = self.jar('app/application.jar', {'META-INF/MANIFEST.MF': manifest(*class_path)})
        explicit = self.jar('given/greeting.jar', {'g.txt': 'g'})
        result, package = self.pack('--lib', explicit, main_jar=main_jar, output='package')
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.libraries(package), ['libs/greeting.jar', 'libs/a b.jar', 'libs/c.jar', 'libs/up.jar',
                                                   'libs/linked.jar', 'libs/beside-link.jar', 'libs/absolute.jar'])
        left_out = [(w.split(' names ')[1].split(',')[0], w.split(': ', 1)[1])
                    for w in self.warnings(result) if 'left out' in w]
        self.assertEqual([url for url, _ in left_out],
                         ['missing.jar', 'folder', 'classes/', 'http://example.org/x.jar', 'notes.jar', 'lib/a%2.jar'])
        for (url, why), expected in zip(left_out, ['does not exist', 'is a folder', 'names a folder',
                                                   'not a relative URL', 'not a ZIP archive', 'broken %-escape']):
            self.assertIn(expected, why, url)

        result, package = self.pack('--no-manifest-class-path', '--lib', explicit, main_jar=main_jar, output='plain')
        self.assertEqual(result.returncode, 0)
        self.assertNotIn('Class-Path', result.stderr)
        self.assertEqual(self.libraries(package), ['libs/greeting.jar'])

    def test_file_names_that_meet(self):
        one = self.jar('one/dep.jar', {'one.txt': '1'})
        self.jar('two/dep.jar', {'two.txt': '2'})
        self.jar('two/next.jar', {'next.txt': 'n'})
        self.jar('two/other.jar', {'META-INF/MANIFEST.MF': manifest('Class-Path: dep.jar next.jar')})
        main_jar = self.jar('app.jar', {'META-INF/MANIFEST.MF': manifest('Class-Path: two/other.jar one/dep.jar '
                                                                         'one/../one/dep.jar')})
        cases = [
            # The same file twice is packaged once; two files of one name need a choice.
            ('two jars of one name', [], 1, None),
            ('a --lib jar takes the place of its namesakes', ['--lib', one], 0,
             ['libs/dep.jar', 'libs/other.jar', 'libs/next.jar']),
        ]
        for what, args, status, libraries in cases:
            with self.subTest(what):
                result, package = self.pack(*args, main_jar=main_jar)
                self.assertEqual(result.returncode, status, result.stderr)
                if libraries is None:
                    self.assertRegex(result.stderr, r'^qov-pack: error: two jars of the Class-Path attributes are '
                                                    r'named dep.jar: .*give the one to package with --lib\n$')
                    self.assertFalse(package.exists())
                else:
                    self.assertEqual(self.libraries(package), libraries)
                    self.assertIn('takes its place', result.stderr)

    def test_debian_jars_that_name_each_other(self):
        # javax.json.jar and javax.json-api.jar name each other by absolute URL.
        main_jar = Path('/usr/share/java/javax.json.jar')
        if not main_jar.exists():
            self.skipTest('libjsonp-java is not installed')
        result, package = self.pack(main_jar=main_jar, main_class='org.glassfish.json.JsonProviderImpl')
        self.assertEqual((result.returncode, result.stderr), (0, ''))
        self.assertEqual(self.libraries(package), ['libs/javax.json-api.jar'])


class SharedEntries(PackageTest):
    """One warning for each pair of archives that share names, naming the one the launcher serves them from: the
    jar given first."""

    def test_warnings(self):
        classes = {f'x/C{i}.class': f'{i}' for i in range(1000)}
        left_out = {'META-INF/MANIFEST.MF': 'm', 'META-INF/services/x.Service': 's', 'META-INF/SIGNER.SF': 's',
                    'META-INF/SIGNER.RSA': 'r', 'META-INF/LICENSE.txt': 'l', 'NOTICE': 'n', 'license.md': 'l',
                    'module-info.class': 'm', 'META-INF/versions/11/module-info.class': 'm', 'docs/': ''}
        inner = io.BytesIO()
        with zipfile.ZipFile(inner, 'w') as z:
            z.writestr('y/Nested.class', 'n')
        cases = [
            ('the jar given first, whatever the names', 'application.jar', {'r.txt': 'main'},
             [('b.jar', {'r.txt': 'b'}), ('a.jar', {'r.txt': 'a'}), ('aa.jar', {'r.txt': 'aa'})],
             ['application.jar and libs/b.jar both hold r.txt; application.jar serves it',
              'application.jar and libs/a.jar both hold r.txt; application.jar serves it',
              'application.jar and libs/aa.jar both hold r.txt; application.jar serves it']),
            ('libraries in the order given', 'app.jar', {},
             [('b.jar', {'r.txt': 'b'}), ('a.jar', {'r.txt': 'a'})],
             ['libs/b.jar and libs/a.jar both hold r.txt; libs/b.jar serves it']),
            ('a thousand names, one line', 'app.jar', classes, [('lib.jar', classes)],
             ['app.jar and libs/lib.jar both hold 1000 classes or resources, such as x/C0.class; app.jar serves them']),
            ('names every jar may have', 'app.jar', left_out, [('lib.jar', left_out)], []),
            ('an archive nested in a jar comes right after it', 'app.jar', {},
             [('a.jar', {'inner.zip': inner.getvalue()}), ('b.jar', {'y/Nested.class': 'b'})],
             ['libs/a.jar!inner.zip and libs/b.jar both hold y/Nested.class; libs/a.jar!inner.zip serves it']),
            ("the launcher's own classes", 'app.jar', {'com/morvelan/qov/Handler.class': 'h'}, [],
             ["app.jar holds the class com/morvelan/qov/Handler.class, which the package's own support classes "
              "replace"]),
        ]
        for what, main_name, main_entries, libraries, expected in cases:
            with self.subTest(what):
                folder = what.replace(' ', '-').replace("'", '')
                lib_options = [option for name, entries in libraries
                               for option in ('--lib', self.jar(f'{folder}/{name}', entries))]
                main_jar = self.jar(f'{folder}/{main_name}', main_entries)
                result, package = self.pack(*lib_options, main_jar=main_jar, main_class='x.C0')
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual([l for l in result.stderr.splitlines() if 'main class' not in l],
                                 [f'qov-pack: warning: {line}' for line in expected])


def log4j2_plugins(categories):
    """A Log4j 2 plugin cache (Log4j2Plugins.dat) of (category, [(key, class, name)])."""
    def utf(text):
        return struct.pack('>H', len(text.encode())) + text.encode()
    data = struct.pack('>i', len(categories))
    for category, plugins in categories:
        data += utf(category) + struct.pack('>i', len(plugins))
        for key, class_name, name in plugins:
            data += utf(key) + utf(class_name) + utf(name) + b'\x01\x00'
    return data


LOG4J2_PLUGINS = 'META-INF/org/apache/logging/log4j/core/config/plugins/Log4j2Plugins.dat'
SPRING_IMPORTS = 'META-INF/spring/org.springframework.boot.autoconfigure.AutoConfiguration.imports'


class FlatLayout(PackageTest):
    """--flat: the jars' entries at the top of the archive instead of the jars, each name from the first jar given;
    what the runtime's own loader would read wrongly is merged, rewritten or left out, with a warning for each
    loss."""

    def test_entries_kept_merged_and_left_out(self):
        mr_manifest = manifest('Multi-Release: true')
        inner = io.BytesIO()
        with zipfile.ZipFile(inner, 'w') as z:
            z.writestr('y/Nested.class', 'n')
        # (what, main jar name, its entries, libraries in the order given, the package's entries, warnings)
        cases = [
            ('a name from the first jar given, whatever the names; directories once', 'application.jar',
             {'d/': '', 'd/main.txt': 'm'},
             [('bb.jar', {'d/r.txt': 'b', 'b.txt': 'b'}), ('a.jar', {'d/': '', 'd/r.txt': 'a'})],
             {'d/': '', 'd/r.txt': 'b', 'd/main.txt': 'm', 'b.txt': 'b'},
             ['libs/bb.jar and libs/a.jar both hold d/r.txt; libs/bb.jar serves it']),
            ("the application's jar first", 'application.jar', {'d/r.txt': 'main'}, [('a.jar', {'d/r.txt': 'a'})],
             {'d/r.txt': 'main'}, ['application.jar and libs/a.jar both hold d/r.txt; application.jar serves it']),
            ('service files merged, each provider once', 'app.jar',
             {'META-INF/services/x.S': 'a.A\n# a comment\nb.B # the second\n'},
             [('lib.jar', {'META-INF/services/x.S': '\r\n  b.B\r\nc.C', 'META-INF/services/y.T': 'y.Y'})],
             {'META-INF/services/x.S': 'a.A\nb.B\nc.C\n', 'META-INF/services/y.T': 'y.Y\n'}, []),
            ("Spring Boot's imports merged as lines", 'app.jar', {SPRING_IMPORTS: 'a.A\n# a comment\nb.B\n'},
             [('lib.jar', {SPRING_IMPORTS: 'b.B\nc.C'})], {SPRING_IMPORTS: 'a.A\nb.B\nc.C\n'}, []),
            ("spring.factories: one key's lists joined, each item once", 'app.jar',
             {'META-INF/spring.factories': 'k.A=a.One,\\\n  a.Two\nk.B=b.One\n'},
             [('lib.jar', {'META-INF/spring.factories': '# listed\nk.A = a.Two, c.Three\nk.C:c.C'})],
             {'META-INF/spring.factories': 'k.A=a.One,a.Two,c.Three\nk.B=b.One\nk.C=c.C\n'}, []),
            ("Spring's handler map: of a key the later jar's, as Spring loads them one after another", 'app.jar',
             {'META-INF/spring.handlers': 'http\\://x/ns=app.Handler\n'},
             [('lib.jar', {'META-INF/spring.handlers': 'http\\://x/ns=lib.Handler\nhttp\\://y/ns=y.Y\n'})],
             {'META-INF/spring.handlers': 'http\\://x/ns=lib.Handler\nhttp\\://y/ns=y.Y\n'}, []),
            ("Log4j 2's plugin caches: every plugin, of a key the first jar's, categories in lower case", 'app.jar',
             {LOG4J2_PLUGINS: log4j2_plugins([('Core', [('console', 'app.Console', 'Console')])])},
             [('lib.jar', {LOG4J2_PLUGINS: log4j2_plugins([('core', [('console', 'lib.Console', 'Console'),
                                                                      ('file', 'lib.File', 'File')]),
                                                             ('Converter', [('x', 'lib.X', 'X')])])})],
             {LOG4J2_PLUGINS: log4j2_plugins([('converter', [('x', 'lib.X', 'X')]),
                                              ('core', [('console', 'app.Console', 'Console'),
                                                        ('file', 'lib.File', 'File')])])}, []),
            ('signature files left out', 'app.jar', {'a.txt': 'a'},
             [('signed.jar', {'META-INF/SIGNER.SF': 's', 'META-INF/SIGNER.RSA': 'r', 's/S.class': 's'})],
             {'a.txt': 'a', 's/S.class': 's'},
             ['libs/signed.jar is signed (2 entries, such as META-INF/SIGNER.SF): a flat package leaves its '
              'signature files out, so its classes are not signed']),
            ('licence and notice files: the first kept, not reported', 'app.jar',
             {'META-INF/LICENSE.txt': 'app', 'NOTICE': 'app'},
             [('lib.jar', {'META-INF/LICENSE.txt': 'lib', 'NOTICE': 'lib'})],
             {'META-INF/LICENSE.txt': 'app', 'NOTICE': 'app'}, []),
            ('copies of the same content: one entry, not reported', 'app.jar', {'same.txt': 'x', 'other.txt': 'a'},
             [('lib.jar', {'same.txt': 'x', 'other.txt': 'b'})], {'same.txt': 'x', 'other.txt': 'a'},
             ['app.jar and libs/lib.jar both hold other.txt; app.jar serves it']),
            ("a persistence unit's root becomes the executable", 'app.jar',
             {'META-INF/persistence.xml': '<persistence/>'}, [], {'META-INF/persistence.xml': '<persistence/>'},
             ['app.jar holds META-INF/persistence.xml: in a flat package the unit\'s root is the whole executable, so '
              'a scan for its entities sees the classes of every jar']),
            ("the application's manifest without Class-Path; no jar index, no other manifest", 'app.jar',
             {'META-INF/MANIFEST.MF': manifest('Class-Path: dep.jar', '  more.jar', 'Main-Class: m.Main', '',
                                               'Name: m/', 'Sealed: true', 'X-Kept: yes', '', 'Name: gone/',
                                               'Implementation-Version: 2'),
              'META-INF/INDEX.LIST': 'JarIndex-Version: 1.0\r\n\r\napp.jar\r\nm\r\n\r\n'},
             [('dep.jar', {'META-INF/MANIFEST.MF': manifest('Implementation-Title: dep'),
                           'META-INF/INDEX.LIST': 'JarIndex-Version: 1.0\r\n', 'dep.txt': 'd'})],
             {'META-INF/MANIFEST.MF': manifest('Main-Class: m.Main', '', 'Name: m/', 'X-Kept: yes'), 'dep.txt': 'd'},
             []),
            ("each package the attributes its own jar's manifest gives it, of a split package the first jar's",
             'app.jar',
             {'META-INF/MANIFEST.MF': manifest('Implementation-Title: app', 'Implementation-Version: 1.0',
                                               'Main-Class: m.Main', '', 'Name: m/sealed/', 'Sealed: true'),
              'm/A.class': 'a', 'm/sealed/S.class': 's'},
             [('lang.jar', {'META-INF/MANIFEST.MF': manifest('Implementation-Version: 3.17.0',
                                                             'Specification-Title: lang', '', 'Name: l/special/',
                                                             'Implementation-Version: 9'),
                            'l/L.class': 'l', 'l/special/X.class': 'x', 'shared/P.class': 'p'}),
              ('bare.jar', {'n/N.class': 'n', 'shared/Q.class': 'q'}),
              ('late.jar', {'META-INF/MANIFEST.MF': manifest('Implementation-Version: 5'), 'shared/R.class': 'r',
                            'META-INF/versions/11/v/V.class': 'v'})],
             {'META-INF/MANIFEST.MF': manifest('Main-Class: m.Main', '',
                                               'Name: m/', 'Implementation-Title: app', 'Implementation-Version: 1.0',
                                               '',
                                               'Name: m/sealed/', 'Implementation-Title: app',
                                               'Implementation-Version: 1.0', 'Sealed: true', '',
                                               'Name: l/', 'Specification-Title: lang',
                                               'Implementation-Version: 3.17.0', '',
                                               'Name: l/special/', 'Specification-Title: lang',
                                               'Implementation-Version: 9', '',
                                               'Name: shared/', 'Specification-Title: lang',
                                               'Implementation-Version: 3.17.0', '',
                                               'Name: v/', 'Implementation-Version: 5'),
              'm/A.class': 'a', 'm/sealed/S.class': 's', 'l/L.class': 'l', 'l/special/X.class': 'x',
              'shared/P.class': 'p', 'n/N.class': 'n', 'shared/Q.class': 'q', 'shared/R.class': 'r',
              'META-INF/versions/11/v/V.class': 'v'},
             []),
            ('versioned entries where the launcher serves them', 'app.jar',
             {'META-INF/MANIFEST.MF': 'Manifest-Version: 1.0\r\nMulti-Release: false', 'm/A.txt': 'app'},
             [('mr.jar', {'META-INF/MANIFEST.MF': mr_manifest, 'm/A.txt': 'mr', 'META-INF/versions/11/m/A.txt': 'mr 11',
                          'm/B.txt': 'mr', 'META-INF/versions/9/m/B.txt': 'mr 9',
                          'META-INF/versions/17/m/C.txt': 'mr 17'}),
              ('old.jar', {'META-INF/versions/9/z.txt': 'unserved', 'm/C.txt': 'old'})],
             # app.jar serves m/A.txt on every release; libs/mr.jar serves m/C.txt from Java 17 on only.
             {'META-INF/MANIFEST.MF': 'Manifest-Version: 1.0\r\nMulti-Release: true\r\n', 'm/A.txt': 'app',
              'm/B.txt': 'mr', 'META-INF/versions/9/m/B.txt': 'mr 9', 'META-INF/versions/17/m/C.txt': 'mr 17',
              'm/C.txt': 'old'},
             # What the flat package says differently comes first, then the names of different content.
             ['libs/old.jar is not multi-release; META-INF/versions/9/z.txt is left out, since the flat package is '
              'multi-release and would serve it',
              'app.jar and libs/mr.jar both hold m/A.txt; app.jar serves it']),
            ('a manifest only to say multi-release', 'app.jar', {'a.txt': 'a'},
             [('mr.jar', {'META-INF/MANIFEST.MF': mr_manifest, 'META-INF/versions/9/a.txt': 'mr 9'})],
             {'META-INF/MANIFEST.MF': mr_manifest, 'a.txt': 'a'},
             []),
            ('an archive inside a jar stays a resource', 'app.jar', {'y/Nested.class': 'app'},
             [('tools.jar', {'lib/inner.jar': inner.getvalue()})],
             {'y/Nested.class': 'app', 'lib/inner.jar': inner.getvalue()},
             ['libs/tools.jar holds the archive lib/inner.jar, which a flat package keeps as a resource: no class or '
              'resource is served from inside it']),
        ]
        for what, main_name, main_entries, libraries, expected, warnings in cases:
            with self.subTest(what):
                folder = ''.join(c if c.isalnum() else '-' for c in what)
                lib_options = [option for name, entries in libraries
                               for option in ('--lib', self.jar(f'{folder}/{name}', entries))]
                main_jar = self.jar(f'{folder}/{main_name}', main_entries)
                result, package = self.pack('--flat', '--no-manifest-class-path', *lib_options, main_jar=main_jar,
                                            main_class='m.Main', output=f'{folder}.bin')
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual([line for line in result.stderr.splitlines() if 'main class' not in line],
                                 [f'qov-pack: warning: {line}' for line in warnings])
                _, entries, comment = read_archive(package.read_bytes())
                self.assertEqual(comment, b'mainclass m.Main\r\nlayout flat\r\n')
                self.assertEqual({e['name']: e['content'] for e in entries},
                                 {name: data if isinstance(data, bytes) else data.encode()
                                  for name, data in expected.items()})
                self.assertEqual(len(entries), len(expected), 'each name once')
                if 'META-INF/MANIFEST.MF' in expected:
                    self.assertEqual(entries[0]['name'], 'META-INF/MANIFEST.MF', 'readers of a stream find it first')

    def test_flat_strict_refuses_names_of_different_content(self):
        main_jar = self.jar('strict/app.jar', {'m/Main.class': 'm', 'same.txt': 'x', 'config.txt': 'app'})
        for what, lib_entries, status in [('the same content', {'same.txt': 'x'}, 0),
                                          ('different content', {'config.txt': 'lib'}, 1)]:
            with self.subTest(what):
                lib = self.jar(f'strict/{status}/lib.jar', lib_entries)
                result, package = self.pack('--flat-strict', '--lib', lib, main_jar=main_jar, main_class='m.Main',
                                            output=f'strict{status}')
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(package.exists(), status == 0)
                if status:
                    self.assertEqual(result.stderr.splitlines(), [
                        'qov-pack: warning: app.jar and libs/lib.jar both hold config.txt; app.jar serves it',
                        'qov-pack: error: --flat-strict: jars hold names of different content that one entry would '
                        'serve (the warning above)'])

    def test_listing_names_the_layout(self):
        for args, layout in [(['--flat'], "flat: the jars' entries"), ([], 'the jars nested')]:
            with self.subTest(layout):
                result, package = self.pack('--lib', LIB_JAR, *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                header = next(line for line in run('--list', package).stdout.splitlines() if line.startswith('entries'))
                self.assertIn(layout, header)


# The header of a 64-bit little-endian ELF shared object up to its machine field.
def elf_header(machine, elf_class=2):
    return b'\x7fELF' + bytes([elf_class, 1, 1]) + b'\0' * 9 + struct.pack('<HH', 3, machine)


class BundledRuntime(PackageTest):
    """--bundle-runtime stores a runtime image's files under qov-runtime/ with a manifest of them, which the
    configuration names by its digest; images that do not suit the target or that the launcher could not unpack
    as they are are refused."""

    LIBRARIES = {'linux-x86_64': 'lib/server/libjvm.so', 'windows-x64': 'bin/server/jvm.dll',
                 'windows-x86': 'bin/client/jvm.dll'}

    def image(self, target='linux-x86_64', name='jre'):
        """A small image: an executable, a nested folder, names whose byte order differs from a walk's order
        (conf.txt before conf/, Z before a, UTF-8 last), an empty file and an empty folder. (path, mode, bytes)"""
        library = elf_header(62) if target == 'linux-x86_64' else small_image(target == 'windows-x64', b'jvm')
        files = [('Zeta', 0o611, b''), ('bin/java', 0o755, b'#!java'), ('conf.txt', 0o644, b'x'),
                 ('conf/security/java.policy', 0o644, b'grant {};\n'), ('lib/jspawnhelper', 0o700, b'spawn'),
                 ('lib/modules', 0o644, bytes(1_234_567)), (self.LIBRARIES[target], 0o644, library),
                 ('légal/NOTICE', 0o644, b'notice')]
        root = self.dir / name
        (root / 'empty').mkdir(parents=True)
        for path, mode, data in files:
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_bytes(data)
            (root / path).chmod(mode)
        return root, sorted(files, key=lambda f: f[0].encode())

    def test_image_stored_with_its_manifest(self):
        for target in self.LIBRARIES:
            for layout in [[], ['--flat']]:
                with self.subTest(target=target, layout=layout):
                    root, files = self.image(target, f'jre-{target}-{len(layout)}')
                    result, package = self.pack('--bundle-runtime', root, *layout, target=target)
                    self.assertEqual((result.returncode, result.stderr), (0, ''))
                    _, entries, comment = read_archive(package.read_bytes())
                    names = [e['name'] for e in entries]
                    first = names.index('qov-runtime.manifest')
                    self.assertEqual(names[first:],
                                     ['qov-runtime.manifest', *(f'qov-runtime/{p}' for p, _, _ in files)])
                    runtime = entries[first:]
                    self.assertEqual({e['method'] for e in runtime}, {0})
                    self.assertEqual([e['content'] for e in runtime[1:]], [data for _, _, data in files])
                    manifest = runtime[0]['content']
                    self.assertEqual(manifest.decode(), ''.join(
                        f'{hashlib.sha256(data).hexdigest()} {len(data)} {755 if mode & 0o100 else 644} {path}\n'
                        for path, mode, data in files))
                    self.assertEqual(comment, f'mainclass {MAIN_CLASS}\r\nbundledruntime '
                                              f'{hashlib.sha256(manifest).hexdigest()}\r\n'.encode() +
                                     (b'layout flat\r\n' if layout else b''))

    def test_refused_images(self):
        def replace(path, data):
            def change(root):
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_bytes(data)
            return change

        def fifo(root):
            os.mkfifo(root / 'bin/pipe')

        library = 'lib/server/libjvm.so'
        # (what, change to a Linux image, target, error)
        cases = [
            ('an i386 library', replace(library, elf_header(3, elf_class=1)), 'linux-x86_64',
             f'jre/{library} is built for i386, not x86-64'),
            ('a 32-bit x86-64 library', replace(library, elf_header(62, elf_class=1)), 'linux-x86_64',
             'is built for 32-bit x86-64, not x86-64'),
            ('an AArch64 library', replace(library, elf_header(183)), 'linux-x86_64', 'is built for AArch64'),
            ('no ELF file', replace(library, b'MZ' + bytes(100)), 'linux-x86_64', f'jre/{library} is not an ELF file'),
            ('no library', lambda root: (root / library).unlink(), 'linux-x86_64',
             f'jre has no {library}: not a runtime image for linux-x86_64'),
            ('a Linux image for Windows', None, 'windows-x64',
             'jre has no bin/server/jvm.dll: not a runtime image for windows-x64'),
            ('an x86 library for x64', replace('bin/server/jvm.dll', small_image(False, b'jvm')), 'windows-x64',
             'jre/bin/server/jvm.dll is built for i386, not x86-64'),
            ('an x64 library for x86', replace('bin/server/jvm.dll', small_image(True, b'jvm')), 'windows-x86',
             'jre/bin/server/jvm.dll is built for x86-64, not i386'),
            ('no PE image', replace('bin/client/jvm.dll', elf_header(3)), 'windows-x86',
             'jre/bin/client/jvm.dll is not a usable Windows program image'),
            ('a symbolic link', lambda root: (root / 'lib/link').symlink_to('modules'), 'linux-x86_64',
             'jre/lib/link is a symbolic link'),
            ('a linked folder', lambda root: (root / 'more').symlink_to('conf'), 'linux-x86_64',
             'jre/more is a symbolic link'),
            ('a pipe', fifo, 'linux-x86_64', 'jre/bin/pipe is neither a file nor a folder'),
            ('a backslash', replace('conf/a\\b', b''), 'linux-x86_64', 'jre/conf/ contains a backslash'),
            ('a control character', replace('conf/a\tb', b''), 'linux-x86_64',
             'jre/conf/ contains a control character'),
            ('Latin-1', lambda root: Path(os.fsdecode(bytes(root) + b'/l\xe9gal')).mkdir(), 'linux-x86_64',
             'jre/ is not valid UTF-8'),
            ('an encoded surrogate', replace(os.fsdecode(b'\xed\xa0\x80'), b''), 'linux-x86_64',
             'jre/ is not valid UTF-8'),
        ]
        for what, change, target, message in cases:
            with self.subTest(what):
                shutil.rmtree(self.dir / 'jre', ignore_errors=True)
                root, _ = self.image()
                if change:
                    change(root)
                result, package = self.pack('--bundle-runtime', root, target=target)
                self.assertEqual(result.returncode, 1)
                self.assertRegex(result.stderr, f'^qov-pack: error: --bundle-runtime: [^\\n]*{re.escape(message)}'
                                                f'[^\\n]*\\n$')
                self.assertFalse(package.exists())
        result, package = self.pack('--bundle-runtime', self.dir / 'missing')
        self.assertIn('missing is not a folder', result.stderr)

    def test_search_order_without_b_warns(self):
        root, _ = self.image()
        for order, warns in [(None, False), ('bsc', False), ('csb', False), ('sc', True)]:
            with self.subTest(order):
                result, _ = self.pack('--bundle-runtime', root, *(['--jre-order', order] if order else []))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, 'qov-pack: warning: --jre-order sc has no b: the bundled runtime is '
                                                'never used\n' if warns else '')

    def test_listing_sums_the_runtime_up(self):
        root, files = self.image()
        result, package = self.pack('--bundle-runtime', root, '--lib', LIB_JAR)
        self.assertEqual(result.returncode, 0, result.stderr)
        listing = run('--list', package).stdout.splitlines()
        manifest = zipfile.ZipFile(package).read('qov-runtime.manifest')
        self.assertFalse([line for line in listing if 'qov-runtime' in line], listing)
        entries = listing[listing.index(next(l for l in listing if l.startswith('entries'))) + 1:]
        self.assertEqual([line.split()[-1] for line in entries[:-1]], ['hello.jar', *SUPPORT_ENTRIES,
                                                                      'libs/greeting.jar'])
        self.assertEqual(entries[-1], f'  bundled runtime: {len(files)} files, 1.2 MB '
                                      f'(digest {hashlib.sha256(manifest).hexdigest()[:16]}...)')


class PackagedLikeJavaJar(PackageTest):
    """`qov-pack --main-jar app.jar` runs as `java -jar app.jar` does, and the warning about a resource that two
    jars hold names the jar the launcher reads it from."""

    SOURCES = {
        'app/Main.java': 'package app; public class Main { public static void main(String[] a) throws Exception {'
                         ' System.out.println(dep.Dep.name() + " " + more.More.name());'
                         ' try (java.io.InputStream in = Main.class.getResourceAsStream("/which.txt")) {'
                         ' System.out.println(new String(in.readAllBytes(), "UTF-8")); } } }',
        'dep/Dep.java': 'package dep; public class Dep { public static String name() { return "dep"; } }',
        'more/More.java': 'package more; public class More { public static String name() { return "more"; } }',
    }

    def test_run_against_java_jar(self):
        sources = self.dir / 'src'
        for name, text in self.SOURCES.items():
            (sources / name).parent.mkdir(parents=True, exist_ok=True)
            (sources / name).write_text(text)
        classes = files_under(compile_java(JAVAC, sources, self.dir / 'classes'))
        main_jar = self.jar('w/application.jar', {
            'META-INF/MANIFEST.MF': manifest('Main-Class: app.Main', 'Class-Path: lib/dep%20one.jar'),
            'app/Main.class': classes['app/Main.class'], 'which.txt': 'application.jar'})
        self.jar('w/lib/dep one.jar', {'META-INF/MANIFEST.MF': manifest('Class-Path: more/m.jar'),
                                       'dep/Dep.class': classes['dep/Dep.class'], 'which.txt': 'dep one.jar'})
        self.jar('w/lib/more/m.jar', {'META-INF/MANIFEST.MF': manifest('Class-Path: ../dep%20one.jar'),
                                      'more/More.class': classes['more/More.class'], 'which.txt': 'm.jar'})
        result = run('--main-jar', main_jar, '--target', 'linux-x86_64', '-o', self.dir / 'app',
                     '--launcher', LAUNCHER)
        self.assertEqual(result.returncode, 0, result.stderr)
        java = subprocess.run([JAVA, '-jar', main_jar], capture_output=True, text=True, env=environment())
        packaged = launch(self.dir / 'app')
        self.assertEqual((java.returncode, packaged.returncode), (0, 0), packaged.stderr)
        self.assertEqual(packaged.stdout.decode().splitlines()[0], java.stdout.splitlines()[0])
        # The application's jar, first on the class path, serves which.txt, as under `java -jar`.
        served = re.findall(r'both hold which.txt; (\S+) serves it', result.stderr)
        self.assertEqual(served, ['application.jar', 'application.jar'])
        self.assertEqual(packaged.stdout.decode().splitlines(), java.stdout.splitlines())


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[10:], verbosity=2)
