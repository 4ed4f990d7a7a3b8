#!/usr/bin/env python3
"""Real programs from Debian's Java packages, each packaged into one file and
run beside `java -cp` over the same jars, in folders of their own: the same
standard output, exit status and files written. The ANTLR 4 tool generates a
parser from a small grammar; a small application logs through Log4j 2 as the
configuration file in its jar says. Both run on the runtime QOV_TEST_JAVA_HOME
names (see launcher_fixtures.Runtime), else on the JDK of JAVAC.
Usage: test_real_programs.py QOV_PACK LAUNCHER JAVAC"""
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

from launcher_fixtures import APPS, Runtime, files_under, write_jar

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
SHARE = Path('/usr/share/java')
GRAMMAR = """grammar Hello;
r  : 'hello' ID ;
ID : [a-z]+ ;
WS : [ \\t\\r\\n]+ -> skip ;
"""
work = runtime = None


def setUpModule():
    global work, runtime
    work = Path(tempfile.mkdtemp(prefix='qov-real-programs-'))
    runtime = Runtime(JAVAC, shared=[work, SHARE])


def tearDownModule():
    shutil.rmtree(work)


def share(*names):
    return [SHARE / f'{name}.jar' for name in names]


def app_jar(name, *classpath):
    """The application in apps/NAME compiled against classpath into NAME.jar,
    with the other files beside its sources."""
    classes = runtime.compile(APPS / name, work / f'{name}-classes', '-cp', ':'.join(map(str, classpath)))
    resources = {path: data for path, data in files_under(APPS / name).items() if not path.endswith('.java')}
    return write_jar(work / f'{name}.jar', {**files_under(classes), **resources})


def stderr_tail(how, result, lines=30):
    return f'{how} standard error, last lines:\n' + '\n'.join(
        result.stderr.decode(errors='replace').splitlines()[-lines:])


class RealPrograms(unittest.TestCase):
    def compare(self, name, main_jar, main_class, libraries, args, inputs):
        """Runs the program both ways, each in a fresh folder holding inputs;
        returns the files each run left there."""
        package = runtime.package(QOV_PACK, LAUNCHER, work / name, main_jar, main_class,
                                  *(option for jar in libraries for option in ('--lib', jar)))
        runs, errors = [], []
        for how, command in [('packaged', [package]),
                             ('java', runtime.java('-cp', ':'.join(map(str, [main_jar, *libraries])), main_class))]:
            folder = work / f'{name}-{how}'
            folder.mkdir()
            for file, text in inputs.items():
                (folder / file).write_text(text)
            result = runtime.run([*command, *args], cwd=folder, timeout=300)
            runs.append((result.returncode, result.stdout.decode(), files_under(folder)))
            errors.append(stderr_tail(how, result))
        self.assertEqual(runs[0], runs[1], '\n'.join(errors))
        self.assertEqual(runs[0][0], 0, '\n'.join([runs[0][1], *errors]))
        return runs[0][2]

    def test_antlr_generates_a_parser(self):
        jars = share('antlr4', 'stringtemplate4', 'antlr4-runtime', 'antlr3-runtime', 'treelayout')
        files = self.compare('antlr', jars[0], 'org.antlr.v4.Tool', jars[1:], ['-o', 'out', 'Hello.g4'],
                             {'Hello.g4': GRAMMAR})
        self.assertIn('out/HelloParser.java', files)

    def test_an_application_logs_through_log4j(self):
        api, core = share('log4j-api', 'log4j-core')
        app = app_jar('log4j', api)
        files = self.compare('log4j', app, 'demo.App', [api, core], ['one'], {})
        self.assertEqual(files['app.log'], b'INFO hello from log4j\nWARN 1 arguments\n')


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
