#!/usr/bin/env python3
"""A packaged application against `java -cp` over the same jars: what an
application sees of its class loader (URLs, code sources, packages,
multi-release jars, directories, the system class loader) and how main ends
(an initialiser that throws, an uncaught exception, shutdown hooks). Each
case runs both ways in a folder of its own; standard output and exit status
must be the same.
Usage: test_compatibility.py QOV_PACK LAUNCHER JAVAC"""
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from launcher_fixtures import APPS, compile_java, environment, files_under, qov_pack, run, write_jar

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
JAVA = str(Path(JAVAC).with_name('java'))
work = package = jars = None

MANIFEST = ('Manifest-Version: 1.0\r\nImplementation-Title: compat app\r\nImplementation-Version: 1.2.3\r\n'
            'Implementation-Vendor: qov\r\n\r\nName: compat/\r\nSpecification-Title: compat spec\r\n'
            'Specification-Version: 4.5\r\nSpecification-Vendor: qov specs\r\nSealed: true\r\n\r\n')
LIB_MANIFEST = 'Manifest-Version: 1.0\r\nSpecification-Title: lib spec\r\nImplementation-Version: 7\r\n\r\n'
MR_MANIFEST = 'Manifest-Version: 1.0\r\nMulti-Release: true\r\n\r\n'


def setUpModule():
    global work, package, jars
    work = Path(tempfile.mkdtemp(prefix='qov-compat-test-'))
    sources = APPS / 'compatibility'
    base = files_under(compile_java(JAVAC, sources / 'base', work / 'base'))
    nine = files_under(compile_java(JAVAC, sources / 'v9', work / 'v9'))
    subprocess.run([JAVAC, '-nowarn', '-cp', str(work / 'base'), '-d', str(work / 'classes'),
                    *map(str, sorted((sources / 'src').rglob('*.java')))], check=True, capture_output=True)
    classes = files_under(work / 'classes')
    jars = [
        write_jar(work / 'app.jar', {'META-INF/MANIFEST.MF': MANIFEST.encode(), 'compat/data.txt': b'data\n',
                                     'compat/sibling.txt': b'sibling\n',
                                     **{n: d for n, d in classes.items() if not n.startswith('compat/lib/')}}),
        write_jar(work / 'lib.jar', {'META-INF/MANIFEST.MF': LIB_MANIFEST.encode(),
                                     'META-INF/services/compat.Service': b'compat.lib.Lib\n',
                                     **{n: d for n, d in classes.items() if n.startswith('compat/lib/')}}),
        write_jar(work / 'multi.jar', {'META-INF/MANIFEST.MF': MR_MANIFEST.encode(), 'compat/mr/which.txt': b'base\n',
                                       'META-INF/versions/9/compat/mr/which.txt': b'nine\n', **base,
                                       **{f'META-INF/versions/9/{n}': d for n, d in nine.items()}}),
        write_jar(work / 'web.jar', {'static/': b'', 'static/index.html': b'<p>index</p>\n'}),
    ]
    package = qov_pack(QOV_PACK, LAUNCHER, work / 'compat', jars[0], 'compat.Main',
                       *(option for jar in jars[1:] for option in ('--lib', jar)))


def tearDownModule():
    shutil.rmtree(work)


class Compatibility(unittest.TestCase):
    def both(self, name, *args):
        """The packaged run and the java -cp run, each in a folder of its own."""
        results = []
        for how, command in [('packaged', [package]),
                             ('java -cp', [JAVA, '-cp', ':'.join(map(str, jars)), 'compat.Main'])]:
            folder = work / name / how.replace(' ', '')
            folder.mkdir(parents=True)
            results.append(subprocess.run([*map(str, command), *args], cwd=folder, capture_output=True,
                                          env=environment(), timeout=120))
        return results

    def test_same_output_and_status(self):
        # (what, the lines both must print)
        cases = [
            ('urls', ['parsed back equal: true', 'URI round trip: true', 'sibling: sibling', 'sibling by ..: sibling',
                      'missing: java.io.FileNotFoundException', 'length: 5', 'modified: true', 'content: data']),
            ('code-source', ['code source is a file: true', 'library code source is a file: true',
                             'same domain for one jar: true', 'class loader of the domain: true']),
            ('packages', ['compat: compat spec 4.5 qov specs / compat app 1.2.3 qov sealed true',
                          'compat.lib: lib spec null null / null 7 null sealed false']),
            ('multi-release', ['class: 9', 'resource: nine']),
            ('directories', ['static: true', 'static/: true', 'static/index.html: <p>index</p>',
                             'index relative to the folder: <p>index</p>', 'no such folder: null']),
            ('system-loader', ['system loader loads the application: true', 'system resource: data',
                               "service: the library's service",
                               'handler saw: through a handler named in the configuration']),
            ('uncaught', ['handler: main java.lang.IllegalStateException: escaped']),
            ('shutdown-hook', ['main returns', 'main alive in hook: false']),
        ]
        for what, lines in cases:
            with self.subTest(what):
                packaged, java = self.both(what, what)
                details = f'\npackaged stderr: {packaged.stderr.decode(errors="replace")}'
                self.assertEqual((packaged.returncode, packaged.stdout.decode()),
                                 (java.returncode, java.stdout.decode()), details)
                self.assertEqual(packaged.stdout.decode().splitlines(), lines, details)

    def test_an_initialiser_that_throws_ends_as_under_java(self):
        packaged, java = self.both('static-init-stderr', 'static-init')
        self.assertEqual((packaged.returncode, java.returncode), (1, 1))
        for result in (packaged, java):
            self.assertIn(b'Exception in thread "main" java.lang.ExceptionInInitializerError', result.stderr)
            self.assertIn(b'static initialiser fails', result.stderr)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
