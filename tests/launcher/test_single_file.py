#!/usr/bin/env python3
"""Applications run from one packaged file on Linux with the installed JDK:
classes and resources served from the archive inside the executable and the
jars nested in it, resource URLs of the "qov" scheme read back byte for byte,
the failures a class loader owes its callers, many threads at once, and a
package larger than 4 GiB.
Usage: test_single_file.py QOV_PACK LAUNCHER JAVAC"""
import hashlib
import os
import shutil
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

from launcher_fixtures import (APPS, LaunchAssertions, add_top_level_entries, compile_java, files_under, qov_pack,
                               run, with_wrong_crc, write_jar, write_sparse_jar)

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]

BLOB = os.urandom(100_000) + b'compresses well ' * 20_000  # an entry of a library jar
PROPERTIES = b'name=single file\nlevel=top\n'  # a top-level entry
MAIN_TEXT = b'from the main jar\n'
work = app = checked = stress = class_files = None


def setUpModule():
    global work, app, checked, stress, class_files
    work = Path(tempfile.mkdtemp(prefix='qov-single-file-test-'))
    sources = APPS / 'single_file'
    class_files = files_under(compile_java(JAVAC, sources / 'src', work / 'classes'))
    variants = files_under(compile_java(JAVAC, sources / 'z', work / 'z-classes'))

    def classes_of(*packages):
        return {name: data for name, data in class_files.items() if name.split('/')[0] in packages}

    main_jar = write_jar(work / 'main.jar', {**classes_of('app'), 'app/main.txt': MAIN_TEXT})
    # Searched in the order given, as java -cp searches them (not by name: z.jar, more.jar, util.jar).
    libraries = [
        write_jar(work / 'util.jar', {
            **classes_of('util'), 'dup/Which.class': class_files['dup/Which.class'],
            'data/blob.bin': BLOB, 'shared/list.txt': b'util\n',
            'META-INF/services/app.Plugin': b'# the plugin of this jar\nutil.UtilPlugin\n',
            'bad/Broken.class': class_files['more/More.class'][:40],  # a class file cut short
            'bad/Damaged.class': class_files['more/More.class'], 'data/damaged.txt': b'damaged\n'}),
        write_jar(work / 'more.jar', {**classes_of('more'), 'shared/list.txt': b'more\n'}),
        write_jar(work / 'z.jar', variants),
    ]
    top_level = {'dup/Top.class': class_files['dup/Top.class'], 'config/app.properties': PROPERTIES,
                 'shared/list.txt': b'top\n', 'stress/Stress.class': class_files['stress/Stress.class']}
    for name in ('bad/Damaged.class', 'data/damaged.txt'):
        with_wrong_crc(libraries[0], name)
    lib_options = [option for jar in libraries for option in ('--lib', jar)]
    app = qov_pack(QOV_PACK, LAUNCHER, work / 'app.bin', main_jar, 'app.Main', *lib_options)
    # The same application under the runtime's JNI checks.
    checked = qov_pack(QOV_PACK, LAUNCHER, work / 'checked.bin', main_jar, 'app.Main', *lib_options,
                       '--option', '-Xcheck:jni')
    stress = qov_pack(QOV_PACK, LAUNCHER, work / 'stress.bin', main_jar, 'stress.Stress', *lib_options)
    for package in (app, checked, stress):
        add_top_level_entries(package, top_level)


def tearDownModule():
    shutil.rmtree(work)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def digest(data):
    """What the application prints for bytes it read."""
    return f'{len(data)} {sha256(data)}'


class SingleFile(LaunchAssertions, unittest.TestCase):
    def check(self, what, expected):
        self.assertLaunch(run(app, what), 0, ''.join(f'{line}\n' for line in expected))

    def test_classes(self):
        self.check('classes', [
            'main class loader: com.morvelan.qov.ToluvanClassLoader',
            'context class loader: true',
            'across jars: util>more',
            'util.Util loader: true',
            'more.More loader: true',
            'same class in two jars: libs/util.jar',  # the jar given first wins
            'same class in a jar and at the top level: top level',
            'parallel capable: true',
        ])

    def test_resources(self):
        self.check('resources', [
            f'blob: jar:nested:{app}/!libs/util.jar!/data/blob.bin',
            f'blob read twice: {digest(BLOB)}, {digest(BLOB)}',
            f'properties: jar:file:{app}!/config/app.properties',
            f'properties read twice: {digest(PROPERTIES)}, {digest(PROPERTIES)}',
            f'main jar resource: jar:file:{app}!/main.jar!/app/main.txt',
            'missing resource: null',
            # The top-level entry is the parent's to list, once.
            f'found: jar:nested:{app}/!libs/util.jar!/shared/list.txt util',
            f'found: jar:nested:{app}/!libs/more.jar!/shared/list.txt more',
            'found nowhere: 0',
            f'listed: jar:file:{app}!/shared/list.txt top',
            f'listed: jar:nested:{app}/!libs/util.jar!/shared/list.txt util',
            f'listed: jar:nested:{app}/!libs/more.jar!/shared/list.txt more',
            f'by hand QOV:config/app.properties: {digest(PROPERTIES)}',
            f'by hand qov:libs/util.jar!data/blob.bin: {digest(BLOB)}',
            f'by hand qov:libs\\util.jar!data\\blob.bin: {digest(BLOB)}',  # as URLs were written before
            'by hand qov:no/such/entry: java.io.FileNotFoundException',
            f'earlier jar form: {digest(BLOB)}',
        ])

    def test_a_library_jar_as_a_file(self):
        self.check('library-file', [
            f'size: {(work / "util.jar").stat().st_size}',
            'regular file, readable, writable: true true false',
            'end record at size - 22: true',
            'written: java.nio.file.ReadOnlyFileSystemException',
            'a jar the package lacks: java.nio.file.NoSuchFileException',
            "another executable's jar: java.nio.file.FileSystemNotFoundException",
        ])

    def test_service_from_a_library_jar(self):
        self.check('services', ['plugin: util plugin (util.UtilPlugin)'])

    def test_a_package_over_4_gib(self):
        # Three library jars of 1.5 GiB put the last one beyond what 32-bit offsets reach.
        padding_size = 3 << 29
        if shutil.disk_usage(work).free < 4 * 3 * padding_size:
            self.skipTest('less than 18 GiB free for a package over 4 GiB')
        classes = files_under(compile_java(JAVAC, APPS / 'wide', work / 'wide-classes'))
        main_jar = write_jar(work / 'wide.jar', {n: d for n, d in classes.items() if n.startswith('wide/')})
        beyond = write_jar(work / 'beyond.jar', {'big/Found.class': classes['big/Found.class'],
                                                 **{f'big/r/{i}.txt': str(i).encode() for i in (0, 65535, 69999)}})
        padding = [write_sparse_jar(work / f'padding{i}.jar', f'padding/{i}.bin'.encode(), padding_size)
                   for i in range(3)]
        package = work / 'huge.bin'
        try:
            qov_pack(QOV_PACK, LAUNCHER, package, main_jar, 'wide.Main',
                     *[option for jar in (*padding, beyond) for option in ('--lib', jar)])
            with zipfile.ZipFile(package) as archive:
                self.assertGreater(archive.getinfo('libs/beyond.jar').header_offset, 1 << 32)
            self.assertLaunch(run(package), 0, 'class: found among 70,000 entries\nbig/r/0.txt: 0\n'
                              'big/r/65535.txt: 65535\nbig/r/69999.txt: 69999\nmissing: null\n')
        finally:
            package.unlink(missing_ok=True)
            for jar in padding:
                jar.unlink()

    def test_failures_reach_the_caller(self):
        self.check('failures', [
            'loadClass of a missing class: java.lang.ClassNotFoundException: nope.Missing',
            'Class.forName of a missing class: java.lang.ClassNotFoundException: nope.Missing',
            'malformed class: java.lang.ClassFormatError',
            'damaged resource: java.io.IOException: cannot read libs/util.jar!data/damaged.txt: '
            'entry "data/damaged.txt" does not match its CRC-32',
            'damaged class: java.lang.ClassNotFoundException: bad.Damaged, caused by java.io.IOException',
            'URL built from text: qov:/libs/util.jar!/shared/list.txt util',
            'jar on disk: on disk',
        ])

    def test_any_folder_name_works(self):
        # A folder with the class-path separator cannot be named on the class
        # path; one with '=' cannot be named to the runtime as an agent.
        expected = {what: run(app, what).stdout for what in ('classes', 'services', 'failures')}
        for folder in ('sep:arated', 'semi;colon', 'with space', 'x=y', 'per%cent#hash!bang', 'ünï'):
            copy = work / folder / 'app.bin'
            copy.parent.mkdir()
            shutil.copy(app, copy)
            for what, stdout in expected.items():
                with self.subTest(folder=folder, what=what):
                    result = run(copy, what)
                    self.assertEqual((result.returncode, result.stdout), (0, stdout), result.stderr.decode())

    def test_natives_pass_the_runtimes_jni_checks(self):
        for what in ('classes', 'resources', 'services', 'failures'):
            with self.subTest(what):
                result = run(checked, what)
                self.assertEqual(result.returncode, 0, result.stderr.decode(errors='replace'))
                self.assertNotIn(b'WARNING', result.stderr)
                self.assertEqual(result.stdout.replace(b'checked.bin', b'app.bin'), run(app, what).stdout)

    def test_many_threads_at_once(self):
        expected = {'data/blob.bin': BLOB, 'app/main.txt': MAIN_TEXT,
                    'util/Util.class': class_files['util/Util.class'],
                    'more/More.class': class_files['more/More.class']}
        result = run(stress, '2000', *(f'{name}={sha256(data)}' for name, data in expected.items()))
        self.assertLaunch(result, 0, 'threads: 16\nevery thread finished a round: true\nproblems: 0\n')


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
