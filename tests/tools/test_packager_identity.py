#!/usr/bin/env python3
"""Two packagers, one behaviour: every command line of the table runs through
both, from the same inputs and the same folder, and each case must end with
the same exit status, stdout, stderr and output bytes (and file mode). The
table covers every option, each target with the launcher images of its
build, both layouts, --list, --help, --version and the bad command lines
and inputs. A difference names the case and its first differing offset.
Usage: test_packager_identity.py BUILDS REFERENCE... -- CANDIDATE...
  BUILDS     the folder of the build trees, BUILDS/TARGET/launcher/ holding
             qov, or qov.exe and qovw.exe
  REFERENCE  the command of the packager to match (build/.../tools/qov-pack)
  CANDIDATE  the command of the other one (java -jar qov-packager.jar)
Exit status 77 (skipped) while a target's launcher images are not built."""
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

from windows_image import small_image

TARGETS = ('linux-x86_64', 'windows-x86', 'windows-x64')
LAUNCHER_FILES = {'linux-x86_64': ('qov',), 'windows-x86': ('qov.exe', 'qovw.exe'),
                  'windows-x64': ('qov.exe', 'qovw.exe')}
OUTPUT = 'out/app'


def split_commands(args):
    """BUILDS REFERENCE... -- CANDIDATE... as (BUILDS, reference, candidate)."""
    if '--' not in args or args.index('--') < 2 or args[-1] == '--':
        sys.exit(__doc__)
    middle = args.index('--')
    return Path(args[0]), args[1:middle], args[middle + 1:]


BUILDS, REFERENCE, CANDIDATE = split_commands(sys.argv[1:])


def jar(path, entries, manifest=None):
    """A jar with fixed entry times, its manifest first as the jar tool writes it."""
    path.parent.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        if manifest is not None:
            entries = {'META-INF/MANIFEST.MF': 'Manifest-Version: 1.0\r\n' + manifest + '\r\n', **entries}
        for name, data in entries.items():
            z.writestr(zipfile.ZipInfo(name, (2024, 5, 17, 12, 0, 0)), data)


def icon(image):
    """An .ico file of one 16x16 image."""
    return struct.pack('<HHHBBBBHHII', 0, 1, 1, 16, 16, 0, 0, 1, 32, len(image), 22) + image


def elf_library(machine):
    """Just the ELF header fields the packager checks: 64-bit, little-endian, the machine."""
    return b'\x7fELF\x02\x01\x01' + b'\0' * 11 + struct.pack('<H', machine) + b'\0' * 44


def make_inputs(folder):
    """The inputs every case draws on, in folder, named by relative paths."""
    def write(name, data, mode=0o644):
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data if isinstance(data, bytes) else data.encode())
        path.chmod(mode)

    service = 'META-INF/services/com.example.Plugin'
    # The main jar names a library, the signed jar one that does not exist.
    jar(folder / 'app.jar', {'com/example/App.class': b'\xca\xfe\xba\xbe app', 'shared/config.properties': 'app',
                             service: 'com.example.AppPlugin\n'},
        'Main-Class: com.example.App\r\nClass-Path: lib/util.jar\r\n')
    # Both util.jar hold what app.jar holds; the second gives way to --lib or clashes with the first.
    for name, who in [('lib/util.jar', 'lib'), ('other/util.jar', 'other')]:
        jar(folder / name, {'com/example/util/Util.class': f'util {who}', 'shared/config.properties': who,
                            service: f'com.example.{who}.Plugin\n',
                            'META-INF/versions/11/com/example/util/Util.class': 'util 11'}, '')
    jar(folder / 'multi.jar', {'com/example/multi/M.class': 'm 8', 'META-INF/versions/11/com/example/multi/M.class':
                               'm 11', 'META-INF/versions/17/com/example/multi/M.class': 'm 17'},
        'Multi-Release: true\r\n')
    jar(folder / 'signed.jar', {'META-INF/SIGNER.SF': 'Signature-Version: 1.0\r\n', 'META-INF/SIGNER.RSA': b'\x30\x82',
                                'com/example/signed/S.class': 's', 'nested/inner.jar': b'PK\x05\x06' + b'\0' * 18},
        'Class-Path: missing.jar\r\n')
    write('no-zip.jar', 'this is no archive')
    write('notes.txt', 'plain text')
    write('splash.png', b'\x89PNG\r\n\x1a\n' + bytes(range(64)))
    write('app.ico', icon(struct.pack('<I', 40) + bytes(100)))
    # Runtime images as jlink would leave them, as far as the packager looks.
    for target, library, data in [('linux-x86_64', 'lib/server/libjvm.so', elf_library(62)),
                                  ('windows-x86', 'bin/client/jvm.dll', small_image(False, b'jvm x86')),
                                  ('windows-x64', 'bin/server/jvm.dll', small_image(True, b'jvm x64'))]:
        write(f'runtime/{target}/{library}', data)
        write(f'runtime/{target}/bin/java' + ('.exe' if target != 'linux-x86_64' else ''), 'java', 0o755)
        write(f'runtime/{target}/release', 'JAVA_VERSION="17.0.15"\n')
        write(f'runtime/{target}/lib/modules', bytes(range(256)) * 4)
    for target in TARGETS:
        for file in LAUNCHER_FILES[target]:
            write(f'launchers/{target}/{file}', (BUILDS / target / 'launcher' / file).read_bytes())


def pack(target, *options, main_jar='app.jar', output=OUTPUT, launcher=True):
    """A packaging command line for target; the launcher image from its build unless launcher is false."""
    file = LAUNCHER_FILES[target][-1 if '--gui' in options else 0]
    given = ['--launcher', f'launchers/{target}/{file}'] if launcher else []
    return ['--main-jar', main_jar, '--target', target, *given, '-o', output, *options]


# Packages for --list, written by the reference packager before the cases run.
LISTED = {
    'packages/plain': pack('linux-x86_64', '--lib', 'multi.jar', '--min-java', '11'),
    'packages/flat': pack('linux-x86_64', '--flat', '--bundle-runtime', 'runtime/linux-x86_64', '--splash',
                          'splash.png'),
    'packages/windows': pack('windows-x64', '--gui', '--icon', 'app.ico', '--version-info', 'FileVersion=1.2'),
}

# (what, arguments)
CASES = [
    *[(f'main jar and its Class-Path, {t}', pack(t)) for t in TARGETS],
    *[(f'the launcher image the packager carries, {t}', pack(t, launcher=False)) for t in TARGETS],
    *[(f'the launcher image the packager carries, windowed, {t}', pack(t, '--gui', launcher=False))
      for t in TARGETS[1:]],
    ('every launch setting', pack('linux-x86_64', '--main-class', 'com.example.App', '--minjre', '1.6', '--min-java',
                                  '1.8', '--option', '-Xmx256m', '--option=-Dfile.encoding=UTF-8', '--property',
                                  'a=1', '--property', 'b=two words', '--classpath', 'x.jar;y.jar', '--classpath=z',
                                  '--jvmdll', '/opt/jre/lib/server/libjvm.so', '--jre-order', 'sc')),
    ('libraries deflated, a --lib taking a Class-Path jar\'s place',
     pack('windows-x86', '--lib', 'other/util.jar', '--lib', 'multi.jar', '--lib', 'signed.jar', '--deflate-jars')),
    ('libraries stored, no manifest Class-Path',
     pack('linux-x86_64', '--store-jars', '--no-manifest-class-path', '--lib', 'signed.jar')),
    ('flat: shared names, services, multi-release, signed, nested',
     pack('linux-x86_64', '--flat', '--lib', 'multi.jar', '--lib', 'signed.jar')),
    ('flat with the class-data cache and a splash image',
     pack('windows-x64', '--flat', '--class-data-cache', '--splash', 'splash.png')),
    ('splash image, jar layout', pack('linux-x86_64', '--splash', 'splash.png')),
    ('a main class no jar holds', pack('linux-x86_64', '--main-class', 'com.example.Missing')),
    ('runtime beside the executable', pack('windows-x86', '--runtime-dir', 'app/jre')),
    ('bundled runtime, linux-x86_64', pack('linux-x86_64', '--bundle-runtime', 'runtime/linux-x86_64')),
    ('bundled runtime, flat, ordered, windows-x86',
     pack('windows-x86', '--flat', '--bundle-runtime', 'runtime/windows-x86', '--jre-order', 'bsc')),
    ('bundled runtime left out of the order, windows-x64',
     pack('windows-x64', '--bundle-runtime', 'runtime/windows-x64', '--jre-order', 'cs')),
    ('every Windows resource, windows-x64',
     pack('windows-x64', '--icon', 'app.ico', '--execution-level', 'requireAdministrator', '--utf8-code-page',
          *[a for key, value in [('FileDescription', 'Demo'), ('ProductName', 'Demo App'), ('CompanyName', 'Morvelan'),
                                 ('FileVersion', '1.2.3.4'), ('ProductVersion', '1.2'), ('LegalCopyright', '(c) 2024'),
                                 ('OriginalFilename', 'demo.exe')] for a in ('--version-info', f'{key}={value}')])),
    ('windowed with resources, windows-x86',
     pack('windows-x86', '--gui', '--icon', 'app.ico', '--execution-level', 'highestAvailable', '--version-info',
          'ProductVersion=2.0 beta')),
    ('--name=value forms', ['--main-jar=app.jar', '--target=linux-x86_64', '--launcher=launchers/linux-x86_64/qov',
                            '--output=out/app', '--lib=multi.jar', '--min-java=17']),
    *[(f'--list {p}', ['--list', p]) for p in [*LISTED, 'app.jar', 'notes.txt', 'missing.qov']],
    ('--help', ['--help']),
    ('-h after options', ['--lib', 'x.jar', '-h']),
    ('--version', ['--version']),
    # Bad command lines: status 2.
    ('no arguments', []),
    ('unknown option', pack('linux-x86_64', '--frobnicate')),
    ('missing --main-jar', ['--target', 'linux-x86_64', '-o', OUTPUT]),
    ('missing -o', ['--main-jar', 'app.jar', '--target', 'linux-x86_64']),
    ('option without its value', pack('linux-x86_64', '--lib')),
    ('empty value', pack('linux-x86_64', '--option=')),
    ('switch with a value', pack('linux-x86_64', '--flat=yes')),
    ('single option given twice', pack('linux-x86_64', '--main-class', 'a.B', '--main-class', 'c.D')),
    ('unknown target', ['--main-jar', 'app.jar', '--target', 'macos', '-o', OUTPUT]),
    ('--list with more', ['--list', 'packages/plain', '--lib', 'multi.jar']),
    ('--flat with --deflate-jars', pack('linux-x86_64', '--flat', '--deflate-jars')),
    ('two runtimes', pack('linux-x86_64', '--jvmdll', 'x/libjvm.so', '--bundle-runtime', 'runtime/linux-x86_64')),
    ('a Windows option for Linux', pack('linux-x86_64', '--utf8-code-page')),
    ('--class-data-cache without --flat', pack('linux-x86_64', '--class-data-cache')),
    ('unknown --execution-level', pack('windows-x64', '--execution-level', 'root')),
    ('unknown --version-info key', pack('windows-x64', '--version-info', 'Author=me')),
    ('--version-info without a value', pack('windows-x64', '--version-info', 'ProductName=')),
    ('--version-info key given twice', pack('windows-x64', '--version-info', 'FileVersion=1', '--version-info',
                                            'FileVersion=2')),
    # Bad inputs: status 1, and no output.
    ('missing main jar', pack('linux-x86_64', main_jar='missing.jar')),
    ('missing --lib', pack('linux-x86_64', '--lib', 'missing.jar')),
    ('main jar no ZIP', pack('linux-x86_64', main_jar='no-zip.jar')),
    ('main jar without Main-Class', pack('linux-x86_64', main_jar='multi.jar')),
    ('two libraries of one file name', pack('linux-x86_64', '--lib', 'lib/util.jar', '--lib', 'other/util.jar')),
    ('bad --min-java', pack('linux-x86_64', '--min-java', 'eleven')),
    ('bad --minjre', pack('linux-x86_64', '--minjre', '1.x')),
    ('line break in a value', pack('linux-x86_64', '--property', 'a=b\nc')),
    ('configuration over 2048 bytes', pack('linux-x86_64', '--property', 'long=' + 'x' * 2100)),
    ('splash no image', pack('linux-x86_64', '--splash', 'notes.txt')),
    ('icon no icon', pack('windows-x64', '--icon', 'splash.png')),
    ('launcher no Windows program', pack('windows-x64', '--launcher', 'launchers/linux-x86_64/qov', launcher=False)),
    ('runtime of another machine', pack('windows-x86', '--bundle-runtime', 'runtime/windows-x64')),
    ('runtime without its library', pack('linux-x86_64', '--bundle-runtime', 'runtime/windows-x64')),
    ('runtime no folder', pack('linux-x86_64', '--bundle-runtime', 'notes.txt')),
    ('output over the main jar', pack('linux-x86_64', output='app.jar')),
]


def first_difference(a, b):
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


class Outcome:
    """What one packager did: status, both streams with its own command path as PROGRAM, and the files in out/."""

    def __init__(self, command, args, folder):
        out = folder / 'out'
        shutil.rmtree(out, ignore_errors=True)
        out.mkdir()
        result = subprocess.run([*command, *args], cwd=folder, capture_output=True, timeout=120)
        program = command[-1].encode()
        self.status = result.returncode
        self.streams = {name: data.replace(program, b'PROGRAM')
                        for name, data in [('stdout', result.stdout), ('stderr', result.stderr)]}
        self.files = {p.relative_to(folder).as_posix(): (stat.S_IMODE(p.stat().st_mode), p.read_bytes())
                      for p in sorted(out.rglob('*')) if p.is_file()}


class PackagerIdentity(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix='qov-pack-identity-'))
        cls.addClassCleanup(shutil.rmtree, cls.folder)  # also when a step below fails
        make_inputs(cls.folder)
        (cls.folder / 'packages').mkdir()
        for package, args in LISTED.items():
            made = Outcome(REFERENCE, args, cls.folder)
            assert made.status == 0, made.streams['stderr'].decode()
            (cls.folder / OUTPUT).rename(cls.folder / package)

    def assertSameBytes(self, what, reference, candidate, shown=False):
        if reference != candidate:
            texts = f'\n  reference: {reference!r}\n  candidate: {candidate!r}' if shown else ''
            self.fail(f'{what} differs at offset {first_difference(reference, candidate)} '
                      f'(reference {len(reference)} bytes, candidate {len(candidate)}){texts}')

    def test_every_case(self):
        for what, args in CASES:
            with self.subTest(what):
                reference = Outcome(REFERENCE, args, self.folder)
                candidate = Outcome(CANDIDATE, args, self.folder)
                self.assertEqual(reference.status, candidate.status,
                                 f'exit status; stderr:\n  reference: {reference.streams["stderr"]!r}\n'
                                 f'  candidate: {candidate.streams["stderr"]!r}')
                for stream in ('stdout', 'stderr'):
                    self.assertSameBytes(stream, reference.streams[stream], candidate.streams[stream], shown=True)
                self.assertEqual(list(reference.files), list(candidate.files), 'files written')
                for name, (mode, data) in reference.files.items():
                    self.assertEqual(mode, candidate.files[name][0], f'{name}: file mode')
                    self.assertSameBytes(name, data, candidate.files[name][1])

    def test_table_reaches_every_option(self):
        # A new option of the reference must find its way into the table.
        usage = subprocess.run([*REFERENCE, '--help'], capture_output=True, text=True, check=True).stdout
        # The option column: "  -o, --output FILE    the executable..."
        columns = [line.strip().split('  ')[0] for line in usage.splitlines() if line.startswith('  -')]
        options = {word for column in columns for word in column.replace(',', ' ').split() if word.startswith('-')}
        used = {a.split('=')[0] for _, args in CASES for a in args if a.startswith('-')}
        self.assertEqual(sorted(options - used), [])


if __name__ == '__main__':
    missing = [f'{t}/launcher/{f}' for t in TARGETS for f in LAUNCHER_FILES[t]
               if not (BUILDS / t / 'launcher' / f).exists()]
    if missing:
        print(f'skipped: no launcher images {", ".join(missing)} in {BUILDS} (build their presets)')
        sys.exit(77)
    unittest.main(argv=sys.argv[:1])
