#!/usr/bin/env python3
"""Real programs from Debian's Java packages, each packaged into one file and
run beside `java -cp` over the same jars, in folders of their own: the same
standard output, exit status and files written. The ANTLR 4 tool generates a
parser from a small grammar; a small application logs through Log4j 2 as the
configuration file in its jar says. Then libraries that look inside the jars
they and their application come in: Spring and Reflections list a package of
a library jar, embedded Tomcat compiles a JSP page that uses JSTL's tags
(found by scanning the class path for tag library descriptors), Ant's launcher
finds its home from its own class's URL, Clojure loads the newer of a
namespace's compiled class and its source, and Byte Buddy attaches its agent
to its own VM. All run on the runtime QOV_TEST_JAVA_HOME names (see
launcher_fixtures.Runtime), else on the JDK of JAVAC; a program whose jars
need a newer Java than that is skipped.
Usage: test_real_programs.py QOV_PACK LAUNCHER JAVAC"""
import re
import shutil
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

from launcher_fixtures import APPS, Runtime, files_under, write_jar

QOV_PACK, LAUNCHER, JAVAC = sys.argv[1:4]
SHARE = Path('/usr/share/java')
GRAMMAR = """grammar Hello;
r  : 'hello' ID ;
ID : [a-z]+ ;
WS : [ \\t\\r\\n]+ -> skip ;
"""
JSP = """<%@ taglib prefix="c" uri="http://java.sun.com/jsp/jstl/core" %>
<%@ taglib prefix="fn" uri="http://java.sun.com/jsp/jstl/functions" %>
<c:forEach var="n" begin="1" end="3">${n} </c:forEach>${fn:toUpperCase('counted')}
"""
BUILD_XML = """<project name="home" default="show">
  <target name="show">
    <echo message="ant.home ${ant.home}"/>
  </target>
</project>
"""
NAMESPACE = '(ns demo.greet)\n(def message "{}")\n'
work = runtime = None


def setUpModule():
    global work, runtime
    work = Path(tempfile.mkdtemp(prefix='qov-real-programs-'))
    runtime = Runtime(JAVAC, shared=[work, SHARE])


def tearDownModule():
    shutil.rmtree(work)


def share(*names):
    return [SHARE / f'{name}.jar' for name in names]


def release_needed(jar):
    """The Java feature release a jar's classes need: that of its newest class
    file, leaving out those only a newer Java reads (META-INF/versions/,
    module-info.class)."""
    with zipfile.ZipFile(jar) as archive:
        majors = [archive.open(name).read(8)[6:8] for name in archive.namelist()
                  if name.endswith('.class') and not name.startswith('META-INF/')
                  and not name.endswith('module-info.class')]
    return max((int.from_bytes(major, 'big') - 44 for major in majors), default=1)


def with_folders(entries):
    """Entries with a directory entry for each folder, as the jar tool writes
    them: scanners find a package by its folder."""
    folders = {name[:i + 1] for name in entries for i, c in enumerate(name) if c == '/'}
    return {**{folder: b'' for folder in sorted(folders)}, **entries}


def app_jar(name, *classpath):
    """The application in apps/NAME compiled against classpath into NAME.jar,
    with the other files beside its sources."""
    classes = runtime.compile(APPS / name, work / f'{name}-classes', '-cp', ':'.join(map(str, classpath)))
    resources = {path: data for path, data in files_under(APPS / name).items() if not path.endswith('.java')}
    return write_jar(work / f'{name}.jar', with_folders({**files_under(classes), **resources}))


def stderr_tail(how, result, lines=30):
    return f'{how} standard error, last lines:\n' + '\n'.join(
        result.stderr.decode(errors='replace').splitlines()[-lines:])


class RealPrograms(unittest.TestCase):
    def compare(self, name, main_jar, main_class, libraries, args, inputs, package=None):
        """Runs the program both ways, the package written to package (else
        NAME in the work folder), each run in a fresh folder holding inputs;
        returns the standard output and the files each run left there."""
        for jar in [main_jar, *libraries]:
            release = release_needed(jar)
            if release > runtime.version:
                self.skipTest(f'{Path(jar).name} needs Java {release}, the runtime is Java {runtime.version}')
        package = runtime.package(QOV_PACK, LAUNCHER, package or work / name, main_jar, main_class,
                                  *(option for jar in libraries for option in ('--lib', jar)))
        runs, errors = [], []
        for how, command in [('packaged', [package]),
                             ('java', runtime.java('-cp', ':'.join(map(str, [main_jar, *libraries])), main_class))]:
            folder = work / f'{name}-{how}'
            folder.mkdir()
            for file, text in inputs.items():
                (folder / file).parent.mkdir(parents=True, exist_ok=True)
                (folder / file).write_text(text)
            result = runtime.run([*command, *args], cwd=folder, timeout=300)
            runs.append((result.returncode, result.stdout.decode(), files_under(folder)))
            errors.append(stderr_tail(how, result))
        self.assertEqual(runs[0], runs[1], '\n'.join(errors))
        self.assertEqual(runs[0][0], 0, '\n'.join([runs[0][1], *errors]))
        return runs[0][1:]

    def test_antlr_generates_a_parser(self):
        jars = share('antlr4', 'stringtemplate4', 'antlr4-runtime', 'antlr3-runtime', 'treelayout')
        _, files = self.compare('antlr', jars[0], 'org.antlr.v4.Tool', jars[1:], ['-o', 'out', 'Hello.g4'],
                                {'Hello.g4': GRAMMAR})
        self.assertIn('out/HelloParser.java', files)

    def test_an_application_logs_through_log4j(self):
        api, core = share('log4j-api', 'log4j-core')
        app = app_jar('log4j', api)
        _, files = self.compare('log4j', app, 'demo.App', [api, core], ['one'], {})
        self.assertEqual(files['app.log'], b'INFO hello from log4j\nWARN 1 arguments\n')

    def test_scanners_list_a_package_of_a_library_jar(self):
        plugins = app_jar('plugins')
        spring, reflections = share('spring3-core', 'commons-logging'), share('reflections', 'javassist', 'slf4j-api')
        app = app_jar('scanners', plugins, *spring, *reflections)
        # scanner: its jars, its arguments, what it finds (sizes left out: they depend on the compiler)
        for scanner, jars, args, found in [
                ('SpringScan', spring, ['demo/plugins/**/*.class', 'demo/plugins/**/*.properties'],
                 'demo/plugins/**/*.class: [demo/plugins/Alpha.class, demo/plugins/Plugin.class, '
                 'demo/plugins/extra/Beta.class]\n'
                 'demo/plugins/**/*.properties: [demo/plugins/extra/beta.properties]\n'),
                ('ReflectionsScan', reflections, [],
                 'plugins: [demo.plugins.Alpha, demo.plugins.extra.Beta]\n'
                 'resources: [demo/plugins/extra/beta.properties, demo/plugins/plugins.txt]\n')]:
            with self.subTest(scanner):
                output, _ = self.compare(scanner, app, f'demo.{scanner}', [plugins, *jars], args, {})
                self.assertEqual(re.sub(r' \d+', '', output), found)

    def test_tomcat_compiles_a_jsp_page_with_jstl_tags(self):
        tomcat = share(*(f'tomcat9-{name}' for name in ('catalina', 'coyote', 'util', 'util-scan', 'api', 'juli', 'jni',
                                                        'servlet-api', 'jsp-api', 'el-api', 'jasper', 'jasper-el',
                                                        'annotations-api', 'jaspic-api')))
        # Jasper compiles pages with JDT, whose compiler Debian 13 has in a jar of its own.
        compiler = [jar for jar in share('eclipse-jdt-core', 'eclipse-jdt-core-compiler-batch') if jar.exists()]
        jstl = share('taglibs-standard-spec', 'taglibs-standard-impl')
        app = app_jar('jsp', *tomcat)
        output, _ = self.compare('jsp', app, 'demo.JspServer', [*tomcat, *compiler, *jstl], ['webapp', 'index.jsp'],
                                 {'webapp/index.jsp': JSP})
        self.assertEqual(output, '200\n\n\n1 2 3 COUNTED\n')

    def test_ant_finds_its_home_from_its_launcher(self):
        # Ant's home is the folder above the one its launcher class comes from:
        # lib/ant-launcher.jar for java -cp, bin/ant for the package.
        home = work / 'ant-home'
        (home / 'bin').mkdir(parents=True)
        (home / 'lib').mkdir()
        launcher, ant = (Path(shutil.copy(jar, home / 'lib')) for jar in share('ant-launcher', 'ant'))
        # One build file for both runs: Ant names it on its output.
        (home / 'build.xml').write_text(BUILD_XML)
        output, _ = self.compare('ant', launcher, 'org.apache.tools.ant.launch.Launcher', [ant],
                                 ['-silent', '-f', home / 'build.xml'], {}, package=home / 'bin' / 'ant')
        self.assertEqual(output, f'Buildfile: {home}/build.xml\nant.home {home}\n')

    def test_clojure_loads_the_newer_of_a_compiled_namespace_and_its_source(self):
        # clojure.jar is an alternative: its link leads out of the shared folder.
        clojure = [(SHARE / 'clojure.jar').resolve(), *share('spec.alpha', 'core.specs.alpha')]
        source = work / 'greet-src'
        (source / 'demo').mkdir(parents=True)
        (source / 'demo' / 'greet.clj').write_text(NAMESPACE.format('from the class'))
        (work / 'clojure-classes').mkdir()
        compiled = runtime.run(runtime.java('-cp', ':'.join(map(str, [*clojure, source])),
                                            '-Dclojure.compile.path=clojure-classes', 'clojure.lang.Compile',
                                            'demo.greet'), cwd=work, timeout=300)
        self.assertEqual(compiled.returncode, 0, compiled.stderr.decode(errors='replace'))
        # The namespace's own classes: a Clojure whose jar has no class newer than
        # its source compiles clojure.core into the same folder.
        classes = {name: data for name, data in files_under(work / 'clojure-classes').items()
                   if name.startswith('demo/')}
        old, new = (2020, 1, 1, 0, 0, 0), (2024, 1, 1, 0, 0, 0)
        # the newer: the time of the source, that of the classes, what Clojure loads
        for newer, source_time, class_time, message in [('class', old, new, 'from the class'),
                                                        ('source', new, old, 'from the source')]:
            with self.subTest(newer):
                jar = work / f'greet-{newer}-newer.jar'
                with zipfile.ZipFile(jar, 'w') as archive:
                    archive.writestr(zipfile.ZipInfo('demo/greet.clj', source_time),
                                     NAMESPACE.format('from the source'))
                    for name, data in classes.items():
                        archive.writestr(zipfile.ZipInfo(name, class_time), data)
                output, _ = self.compare(f'clojure-{newer}', clojure[0], 'clojure.main', [*clojure[1:], jar],
                                         ['-e', "(require 'demo.greet) (println demo.greet/message)"], {})
                self.assertEqual(output, message + '\n')

    def test_byte_buddy_attaches_its_agent_to_its_own_vm(self):
        agent = share('byte-buddy-agent')
        app = app_jar('agent', *agent)
        output, _ = self.compare('agent', app, 'demo.SelfAttach', agent, [], {})
        self.assertEqual(output, 'can redefine classes: true\noriginal\nreplaced\n')


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
