#!/usr/bin/env python3
"""Real programs from Maven Central, packaged by qov-maven-plugin for
linux-x86_64 in the default layout and in the flat one with its class-data
cache (run twice: the first run records, the second uses the archive), and
run beside `java -cp` over Maven's class path for the same jars (same main
class, same arguments), each side in a fresh folder of its own: the same
standard output, exit status and files written. The projects are this folder's modules; Maven builds them once per
Java (the build's JDK, and Temurin 25 where it is installed), with that Java
and with the package pointed at its runtime library alone, so both sides run
on the same runtime.

Maven works offline (-o); only when the local repository lacks something does
a build go online, once, to fetch it (and once more if that fails). The plugin
must be in the local repository: `mvn -f packager/pom.xml install`, then
`mvn -f maven-plugin/pom.xml install` (./check.sh does both). Run inside
xvfb-run: the JavaFX case opens a window.
Usage: test_maven_table.py LAUNCHER SUPPORT_CLASS_DIR JAVAC"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Optional

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / 'launcher'))
from launcher_fixtures import Runtime, environment, files_under  # noqa: E402

LAUNCHER, SUPPORT_CLASSES = (Path(argument).resolve() for argument in sys.argv[1:3])
JAVAC = sys.argv[3]
# The table chooses its runtimes itself, whatever the runtime matrix sets.
for variable in ('QOV_TEST_JAVA_HOME', 'QOV_TEST_ROOT'):
    os.environ.pop(variable, None)
TABLE = Path(__file__).resolve().parent
TEMURIN_25 = Path('/usr/lib/jvm/temurin-25-jdk-amd64')
POM = {'pom': 'http://maven.apache.org/POM/4.0.0'}

# The cases expected to differ, each with why. The table fails when one of
# them starts to match java -cp: take its line out then.
KNOWN_DIFFERENCES = {
    # The launcher serves the archives nested in a library jar as class path; java -cp never does.
    'jruby openssl': "JRuby's own OpenSSL jars inside jruby-complete's jar are served as class path (NoSuchMethodError)",
}


# The cases whose flat package differs by design (docs/packaging.md, "The flat layout"), each with why; the table fails
# when one of them starts to match.
KNOWN_FLAT_DIFFERENCES = {
    'hibernate': "the persistence unit's root is the whole executable: the scan also finds hibernate-core's entities",
    'classgraph': 'one class-path element, the executable, holds every class',
}

# Modules the flat layout cannot package, and why.
NOT_FLAT = {
    'jython': 'its jar must be a file of its own (unpackLibs), which a flat package does not hold',
}

# The Maven options of each layout.
LAYOUTS = {
    'default': [],
    'flat': ['-Dqov.flat=true', '-Dqov.classDataCache=true', '-pl', ','.join(f'!{m}' for m in NOT_FLAT)],
}

# Cases that must match but for one line the packaged run prints besides java -cp's, and why. The line must
# be there, so it goes from this list once it goes from the output.
KNOWN_EXTRA_LINES = {
    # Tomcat walks past a system class loader that is a URLClassLoader, as the support loader must be for
    # scanners, and logs the platform loader above it as unknown.
    'spring-boot': 'Unknown class loader',
}


def numbered_log_lines(output):
    """Spring Boot's log lines with their numbers as N: ports and durations
    change from run to run."""
    return re.sub(r'(?m)^(LOG .*)$', lambda line: re.sub(r'\d+', 'N', line.group(1)), output)


@dataclass(frozen=True)
class Case:
    module: str                # the application's folder here, also its artifactId
    expected: tuple            # lines java -cp prints, in this order, among any others
    args: tuple = ()
    files: tuple = ()          # files the program writes into its working directory
    min_java: int = 17
    normalise: Optional[Callable[[str], str]] = None
    absent: tuple = ()         # texts neither side may print, on standard output or error

    @property
    def name(self):
        return ' '.join([self.module, *self.args])


CASES = [
    Case('spring-boot', ('LOG INFO  TomcatWebServer: Tomcat started on port N (http) with context path \'/\'',
                         'status: 200', 'body: controller says bound from application.properties',
                         'property: bound from application.properties'),
         normalise=numbered_log_lines, absent=('Unknown class loader',)),
    Case('jetty', ('folder found: true', 'status: 200', 'body: <h1>served from the class path</h1>')),
    Case('hibernate', ('entities: [demo.model.Greeting]', 'texts: [hello, world]')),
    # Under java -cp ClassGraph finds the three jars: the application's, its own and the other package's.
    Case('classgraph', ('classes: [demo.plugins.Alpha, demo.plugins.Beta, demo.plugins.extra.Gamma]',
                        'elements holding them: 2', 'class-path elements: 3')),
    Case('log4j', ('INFO  App - started with 0 arguments', 'DEBUG App - debug is on for demo',
                   'WARN  App - marked warning'), files=('app.log',)),
    Case('logback', ('INFO  App - started with 0 arguments', 'DEBUG App - debug is on for demo',
                     'WARN  App - warning with a user in the context'), files=('app.log',)),
    Case('flyway', ('executed: 3', 'applied: 1 create greeting SUCCESS', 'applied: 2 insert hello SUCCESS',
                    'applied: 3 insert from other jar SUCCESS', 'row: hello', 'row: from the other jar')),
    Case('netty-epoll', ('epoll available: true', 'echo: ping over epoll', 'client channel: EpollSocketChannel')),
    Case('sqlite', ('row: 1 hello', 'row: 2 from sqlite', 'driver: SQLite JDBC'), files=('table.db',)),
    Case('jna', ('strlen: 15', 'getpid is this process: true')),
    Case('javafx', ('start on the application thread: true',
                    'label: shown by JavaFX, style classes label, skin LabelSkin', 'stopped', 'launch returned')),
    Case('kotlin-coroutines', ('squares: [1, 4, 9, 16]', 'io dispatcher threads: DefaultDispatcher')),
    Case('jruby', ('distance: 5.0', 'set: [1, 2, 3]'), args=('stdlib',)),
    # JRuby's OpenSSL comes in jars inside JRuby's jar, which java -cp never searches.
    Case('jruby', ('sha256: e14e5b93e224a1b8a08eb3413e85e6717c4470b45fddb1d9302922baf8e62ad9',), args=('openssl',)),
    Case('jython', ('the standard library', 'comes from the jar', '{"jython": [1, 2]}')),
    # Jackson registers the modules the service loader finds in class-path order.
    Case('jackson', ('modules: [jackson-module-parameter-names, jackson-datatype-jsr310, '
                     'com.fasterxml.jackson.datatype.jdk8.Jdk8Module]',
                     'json: {"day":[2026,12,14],"maybe":3}', 'databind version: 2.22.3')),
    Case('manifests', ('demo.versions: manifests 1.0 / null null sealed false',
                       'org.apache.commons.lang3: Apache Commons Lang 3.17.0 / Apache Commons Lang 3.17 sealed false',
                       'org.apache.commons.text: Apache Commons Text 1.12.0 / Apache Commons Text 1.12 sealed false')),
    # On older runtimes java -cp itself refuses a main that is no static method.
    Case('instance-main', ('instance main, greeting made by the constructor',), min_java=25),
]

work = None
results = []  # (case, Java, outcome, seconds packaged, seconds java -cp), printed at the end


def setUpModule():
    global work
    work = Path(tempfile.mkdtemp(prefix='qov-maven-table-'))


def tearDownModule():
    print('\nmaven table: packaged against java -cp', file=sys.stderr)
    for name, layout, java, outcome, packaged, java_cp in results:
        times = f' ({packaged:.1f} s packaged, {java_cp:.1f} s java -cp)' if packaged else ''
        print(f'  {name:20} {layout:7} Java {java:<3} {outcome}{times}', file=sys.stderr)
    shutil.rmtree(work)


def runtimes():
    """The build's JDK and Temurin 25 where the machine has it, each once."""
    found = [Runtime(JAVAC)]
    if (TEMURIN_25 / 'bin' / 'javac').is_file():
        temurin = Runtime(str(TEMURIN_25 / 'bin' / 'javac'))
        if temurin.version != found[0].version:
            found.append(temurin)
    return found


def maven(runtime, layout, project, offline, log):
    """Packages the modules of project in layout with runtime's Maven build, the
    packages pointed at runtime's library alone and made with this build's
    launcher."""
    command = ['mvn', '-B', *(['-o'] if offline else []), '-f', str(project / 'pom.xml'), 'package',
               f'-Dqov.jvmdll={runtime.library}', '-Dqov.jreOrder=c', f'-Dqov.launcher={LAUNCHER}',
               *LAYOUTS[layout]]
    with open(log, 'a') as out:
        return subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, timeout=1200,
                              env=environment(JAVA_HOME=str(runtime.home))).returncode


def build(runtime, layout):
    """A copy of the table built on runtime in layout; returns its folder."""
    project = work / f'java{runtime.version}-{layout}'
    shutil.copytree(TABLE, project, ignore=shutil.ignore_patterns('target', '*.py', 'CMakeLists.txt'))
    log = project / 'build.log'
    status = maven(runtime, layout, project, True, log)
    # Maven's words for what the local repository lacks: fetch it, once, and
    # once more should the network fail the first time.
    if status and 'in offline mode' in log.read_text(errors='replace'):
        for _ in range(2):
            status = maven(runtime, layout, project, False, log)
            if status == 0:
                break
    if status:
        tail = '\n'.join(log.read_text(errors='replace').splitlines()[-40:])
        raise AssertionError(f'the Maven build on Java {runtime.version} failed (is the plugin installed? '
                             f'mvn -f packager/pom.xml install; mvn -f maven-plugin/pom.xml install):\n{tail}')
    return project


def main_class(module):
    return ElementTree.parse(TABLE / module / 'pom.xml').find('pom:properties/pom:main.class', POM).text


def lines_in_order(expected, output):
    """Whether output holds the expected lines in their order (others between them)."""
    remaining = iter(output.splitlines())
    return all(any(line == wanted for line in remaining) for wanted in expected)


class MavenTable(unittest.TestCase):
    def test_packaged_programs_run_as_with_java_cp(self):
        for runtime in runtimes():
            for layout in LAYOUTS:
                start, project = time.monotonic(), None
                with self.subTest('build', java=runtime.version, layout=layout):
                    built = build(runtime, layout)
                    results.append(('(Maven build)', layout, runtime.version, f'{time.monotonic() - start:.0f} s',
                                    0, 0))
                    if layout == 'default':
                        self.assertSupportClassesOfThisBuild(built / 'jna' / 'target' / 'jna-1.0')
                    project = built
                if project is None:
                    continue
                for case in CASES:
                    if layout == 'flat' and case.module in NOT_FLAT:
                        continue
                    with self.subTest(case.name, java=runtime.version, layout=layout):
                        self.compare(case, runtime, project, layout)

    def assertSupportClassesOfThisBuild(self, package):
        """The installed packager put this build's support classes into the
        package: one installed from another tree would test other classes."""
        ours = {name: data for name, data in files_under(SUPPORT_CLASSES).items() if name.endswith('.class')}
        with zipfile.ZipFile(package) as archive:
            packaged = {name: archive.read(name) for name in ours if name in archive.namelist()}
        self.assertEqual(packaged, ours, 'the packager in the local repository is not this build\'s: run '
                                         'mvn -f packager/pom.xml install and mvn -f maven-plugin/pom.xml install')

    def compare(self, case, runtime, project, layout):
        if runtime.version < case.min_java:
            results.append((case.name, layout, runtime.version, 'skipped', 0, 0))
            self.skipTest(f'needs Java {case.min_java}')
        target = project / case.module / 'target'
        jar = target / f'{case.module}-1.0.jar'
        classpath = ':'.join([str(jar), *filter(None, (target / 'classpath.txt').read_text().strip().split(':'))])
        cache = project / 'cache' / case.name.replace(' ', '-')  # one package's alone
        cache.mkdir(parents=True)
        # A flat package's second run uses the class-data archive its first run left to be written.
        runs = [('java -cp', runtime.java('-cp', classpath, main_class(case.module)))]
        runs += [(how, [target / f'{case.module}-1.0']) for how in
                 (['packaged', 'packaged again'] if layout == 'flat' else ['packaged'])]
        sides, details, seconds = [], [], []
        for how, command in runs:
            if how == 'packaged again':
                wait_for_archive(cache)
            folder = project / 'runs' / f'{case.name}-{how}'.replace(' ', '-')
            folder.mkdir(parents=True)
            start = time.monotonic()
            result = runtime.run([*command, *case.args], cwd=folder, timeout=300,
                                 env=environment(XDG_CACHE_HOME=str(cache)))
            seconds.append(time.monotonic() - start)
            stdout, stderr = result.stdout.decode(errors='replace'), result.stderr.decode(errors='replace')
            sides.append((result.returncode, case.normalise(stdout) if case.normalise else stdout,
                          files_under(folder), [text for text in case.absent if text in stdout + stderr]))
            details.append(f'--- {how}: status {result.returncode}\n{stdout}--- {how}, standard error, last lines:\n'
                           + '\n'.join(stderr.splitlines()[-25:]))
        java, packaged_runs = sides[0], sides[1:]
        report = '\n'.join(details)
        extra = KNOWN_EXTRA_LINES.get(case.name) if layout == 'default' else None
        if extra:
            for packaged in packaged_runs:
                self.assertIn(extra, packaged[1], f'take {case.name} out of KNOWN_EXTRA_LINES:\n{report}')
            packaged_runs = [(packaged[0], ''.join(line for line in packaged[1].splitlines(True) if extra not in line),
                              packaged[2], [text for text in packaged[3] if text != extra])
                             for packaged in packaged_runs]
        known = (KNOWN_DIFFERENCES if layout == 'default' else KNOWN_FLAT_DIFFERENCES).get(case.name)
        # The java -cp side shows that the case means something: it did what the program is for.
        meaningful = (java[0] == 0 and lines_in_order(case.expected, java[1]) and not java[3]
                      and all(name in java[2] for name in case.files))
        same = all(packaged == java for packaged in packaged_runs)
        if not meaningful:
            outcome = 'java -cp FAILED'
        elif known:
            outcome = 'differs, as known' if not same else 'MATCHES, though listed as differing'
        else:
            outcome = 'match' if same else 'DIFFERS'
        results.append((case.name, layout, runtime.version, outcome, seconds[-1], seconds[0]))
        self.assertTrue(meaningful, f'java -cp did not exit 0 printing {case.expected} and writing {case.files}, '
                                    f'or printed one of {case.absent}:\n{report}')
        if known:
            self.assertFalse(same, f'{case.name} now runs packaged ({layout}) as with java -cp: take it out of the '
                                   f'known differences ({known})')
            return
        for packaged in packaged_runs:
            self.assertEqual(packaged[3], [], f'packaged printed {packaged[3]}:\n{report}')
            self.assertEqual(packaged, java, report)


def wait_for_archive(cache, seconds=60):
    """Waits until the class-data cache holds an archive whose writer has finished, or seconds have passed."""
    deadline = time.monotonic() + seconds
    folder = cache / 'qov' / 'class-data'
    while time.monotonic() < deadline:
        if folder.is_dir() and any(p.suffix == '.jsa' for p in folder.iterdir()):
            return
        time.sleep(0.2)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
