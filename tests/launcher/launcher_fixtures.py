"""What the launcher's end-to-end tests share: a clean environment, Java
compiled once into jars, packages written by qov-pack or straight from
Python, and runs of a packaged executable with its output and exit status."""
import io
import os
import re
import shlex
import struct
import subprocess
import sys
import zipfile
import zlib
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean of byte code
SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / 'cmake'))
import string_table  # noqa: E402

APPS = Path(__file__).resolve().parent / 'apps'


def _messages(language):
    """The launcher's messages by id, as launcher/messages.rc writes them."""
    tables = string_table.parse(SOURCE / 'launcher' / 'messages.rc')
    return {(block - 1) * 16 + index: text for (lang, block), entries in tables.items() if lang == language
            for index, text in entries.items()}


# In English and in Chinese; message 6 takes four numbers with %.
MESSAGES = _messages(1033)
CHINESE_MESSAGES = _messages(2052)

# The command that runs programs of the launcher's machine where this host
# cannot run them itself (QOV_TEST_EMULATOR; linux-aarch64's tests: qemu's
# user-mode emulator with the ARM64 root): packaged executables and the
# runtime's java run under it.
EMULATOR = shlex.split(os.environ.get('QOV_TEST_EMULATOR', ''))

# Variables that would change what the launcher or the JVM does behind the
# tests' back: class paths, runtime homes, options the JVM picks up itself,
# the launcher's trace.
_SCRUBBED = {'CLASSPATH', 'CLASS_PATH', 'JAVA_HOME', 'JRE_HOME', 'JAVA_TOOL_OPTIONS', '_JAVA_OPTIONS',
             'JDK_JAVA_OPTIONS', 'LANG', 'LANGUAGE', 'QOV_TRACE'}


def environment(**settings):
    """The caller's environment without anything that steers a Java launch, in
    an English UTF-8 locale, plus settings."""
    env = {k: v for k, v in os.environ.items() if k not in _SCRUBBED and not k.startswith('LC_')}
    env['LANG'] = 'C.UTF-8'
    env.update(settings)
    return env


def compile_java(javac, sources, out, *options):
    """Compiles every .java file under sources into out with javac's options; returns out."""
    files = sorted(str(p) for p in Path(sources).rglob('*.java'))
    subprocess.run([javac, '-nowarn', *map(str, options), '-d', str(out), *files], check=True, capture_output=True)
    return Path(out)


def wine_path(path):
    """A path as a Windows program under Wine sees it: the Unix root is drive Z:."""
    return 'Z:' + str(path).replace('/', '\\')


def files_under(directory):
    """Every file under directory by its slash-separated relative name."""
    directory = Path(directory)
    return {p.relative_to(directory).as_posix(): p.read_bytes() for p in sorted(directory.rglob('*')) if p.is_file()}


def zip_bytes(entries, comment=b''):
    """A deflated ZIP archive of entries (name: bytes) whose offsets count from its own start."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries.items():
            archive.writestr(zipfile.ZipInfo(name), data, zipfile.ZIP_DEFLATED)
        archive.comment = comment
    return buffer.getvalue()


def write_jar(path, entries):
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    Path(path).write_bytes(zip_bytes(entries))
    return Path(path)


def write_sparse_jar(path, name, size):
    """A jar of one stored entry of size zero bytes (a multiple of 16 MiB), written without the zeros where the
    file system allows."""
    crc = 0
    for _ in range(size >> 24):
        crc = zlib.crc32(bytes(1 << 24), crc)
    local = struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, 0, 0, 0, 0x21, crc, size, size, len(name), 0) + name
    central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 20, 20, 0, 0, 0, 0x21, crc, size, size, len(name),
                          0, 0, 0, 0, 0, 0) + name
    with open(path, 'wb') as out:
        out.write(local)
        out.seek(size, os.SEEK_CUR)
        out.write(central)
        out.write(struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 1, 1, len(central), len(local) + size, 0))
    return path


def with_wrong_crc(path, name):
    """Rewrites the jar at path with the CRC-32 of entry name off by one bit,
    in its local header and its central-directory record alike."""
    data = bytearray(Path(path).read_bytes())
    with zipfile.ZipFile(io.BytesIO(bytes(data))) as archive:
        local = archive.getinfo(name).header_offset
    # The central record repeats the local header's fields from "version needed" on.
    record = re.search(re.escape(b'PK\x01\x02') + b'..' + re.escape(bytes(data[local + 4:local + 26])),
                       bytes(data), re.DOTALL).start()
    data[local + 14] ^= 1
    data[record + 16] ^= 1
    Path(path).write_bytes(bytes(data))
    return Path(path)


def write_package(path, image, entries, configuration):
    """An executable written without the packager: image, then an archive of
    entries whose comment is the configuration lines, each ending in CR LF."""
    comment = ''.join(f'{line}\r\n' for line in configuration).encode()
    Path(path).write_bytes(image + zip_bytes(entries, comment))
    Path(path).chmod(0o755)
    return Path(path)


def write_side_file(executable, data):
    """The side file of an executable (its last four characters replaced by
    .cfg) holding data (text or bytes), with mode 0644 whatever the umask: the
    launcher ignores a side file that others may write."""
    path = Path(str(executable)[:-4] + '.cfg')
    path.write_bytes(data if isinstance(data, bytes) else data.encode())
    path.chmod(0o644)
    return path


def add_top_level_entries(package, entries):
    """Rewrites a package with entries added at the top level of its archive,
    keeping the image, the other entries and the configuration."""
    data = Path(package).read_bytes()
    end = data.rindex(b'PK\x05\x06')
    directory_size, directory_offset = struct.unpack_from('<II', data, end + 12)
    start = end - directory_size - directory_offset
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        kept = {name: archive.read(name) for name in archive.namelist()}
        comment = archive.comment
    Path(package).write_bytes(data[:start] + zip_bytes({**kept, **entries}, comment))


# The Linux target of a launcher, by the machine its ELF header names.
LINUX_TARGETS = {62: 'linux-x86_64', 183: 'linux-aarch64'}


def qov_pack(qov_pack_path, launcher, output, main_jar, main_class, *options):
    machine, = struct.unpack_from('<H', Path(launcher).read_bytes()[:20], 18)
    result = subprocess.run([qov_pack_path, '--main-jar', main_jar, '--main-class', main_class, *map(str, options),
                             '--target', LINUX_TARGETS[machine], '--launcher', launcher, '-o', output],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f'qov-pack failed: {result.stderr}')
    return Path(output)


def run(executable, *args, env=None, runner=None, timeout=120, cwd=None):
    """Runs a packaged executable (under EMULATOR unless a runner is given); stdout and stderr stay bytes."""
    runner = EMULATOR if runner is None else runner
    return subprocess.run([*runner, str(executable), *args], capture_output=True, env=env or environment(),
                          timeout=timeout, cwd=cwd)


def feature_version(java, runner=()):
    """The feature version of a runtime (8 for 1.8), as its java reports it."""
    result = run(java, '-XshowSettings:properties', '-version', runner=runner, cwd='/', timeout=60)
    found = re.search(rb'\sjava\.version = (?:1\.)?(\d+)', result.stderr)
    if not found:
        raise AssertionError(f'{java} reports no version: {result.stderr.decode(errors="replace")}')
    return int(found.group(1))


# Where a runtime home keeps its library: Java 9 on, then Java 8's on either machine.
RUNTIME_LIBRARIES = ('lib/server/libjvm.so', 'jre/lib/amd64/server/libjvm.so', 'jre/lib/aarch64/server/libjvm.so')


class Runtime:
    """The Java runtime both sides of a comparison run on: the packaged
    executable is pointed at its library alone, and java -cp is its java.
    QOV_TEST_JAVA_HOME names its home, else it is the JDK of javac;
    QOV_TEST_ROOT, when set, names the tree it is installed in (made by
    tests/runtime_matrix.sh, its home a path inside the tree), where both sides
    run with chroot and see the shared folders at their own paths; else both
    run under EMULATOR, if any."""

    def __init__(self, javac, shared=()):
        self.javac = javac
        jdk = Path(javac).resolve().parents[1]
        self.home = Path(os.environ.get('QOV_TEST_JAVA_HOME') or jdk)
        root = os.environ.get('QOV_TEST_ROOT')
        self.runner = ([str(Path(__file__).with_name('run_in_tree.sh')), root, *map(str, shared), '--'] if root
                       else EMULATOR)
        self.version = feature_version(self.home / 'bin' / 'java', self.runner)
        on_host = Path(root) / self.home.relative_to('/') if root else self.home
        self.library = next((self.home / name for name in RUNTIME_LIBRARIES if (on_host / name).is_file()), None)
        if self.library is None:
            raise AssertionError(f'no runtime library below {on_host}')
        # What the runtime reports as java.home: the folder whose lib/ holds the library (home/jre on Java 8).
        self.java_home = Path(str(self.library).rsplit('/lib/', 1)[0])
        # One compilation serves every runtime: class files an older one loads.
        self.javac_options = ['--release', '8'] if self.version < feature_version(jdk / 'bin' / 'java') else []

    def compile(self, sources, out, *options):
        return compile_java(self.javac, sources, out, *self.javac_options, *options)

    def package(self, qov_pack_path, launcher, output, main_jar, main_class, *options):
        return qov_pack(qov_pack_path, launcher, output, main_jar, main_class, '--jvmdll', self.library,
                        '--jre-order', 'c', *options)

    def java(self, *args):
        return [str(self.home / 'bin' / 'java'), *map(str, args)]

    def run(self, command, cwd, timeout, env=None):
        """Runs command (a packaged executable or java) on this runtime in cwd."""
        return run(*map(str, command), runner=self.runner, cwd=cwd, timeout=timeout, env=env)


def foreign_library(path, windows):
    """A library header of another architecture than the launcher's: x86 (PE
    for Windows x64, 32-bit ELF on Linux x86-64). Nothing reads further."""
    if windows:
        header = b'MZ' + bytes(58) + struct.pack('<I', 64) + b'PE\0\0' + struct.pack('<H', 0x14C)
    else:
        header = b'\x7fELF' + bytes([1, 1, 1]) + bytes(9) + struct.pack('<HH', 3, 3)  # class 32, type DYN, x86
    Path(path).write_bytes(header + bytes(64))
    return Path(path)


class LaunchAssertions:
    def assertLaunch(self, result, status, stdout, encoding='utf-8'):
        """Exit status and the exact standard output (line ends as written on Linux)."""
        text = result.stdout.decode(encoding).replace('\r\n', '\n')
        details = f'\nstdout: {text!r}\nstderr: {result.stderr.decode(errors="replace")}'
        self.assertEqual((result.returncode, text), (status, stdout), details)

    def assertMessage(self, result, status, message, encoding='utf-8'):
        """A failed launch: its status and exactly one message line, nothing else on stdout."""
        self.assertLaunch(result, status, message + '\n', encoding)

    def assertTraced(self, traced, untraced, expected):
        """The traced run ended as the untraced one, with the same standard
        output, and the untraced one wrote no trace; expected trace lines (each
        a text or a compiled pattern for the whole line) appear in this order
        among the traced run's qov: lines."""
        self.assertEqual((traced.returncode, traced.stdout), (untraced.returncode, untraced.stdout))
        self.assertNotIn(b'qov: ', untraced.stderr)
        lines = [line for line in traced.stderr.decode(errors='replace').splitlines() if line.startswith('qov: ')]
        remaining = iter(lines)
        for wanted in expected:
            matches = wanted.fullmatch if isinstance(wanted, re.Pattern) else wanted.__eq__
            self.assertTrue(any(matches(line) for line in remaining),
                            f'{wanted!r} missing or out of order in:\n' + '\n'.join(lines))
