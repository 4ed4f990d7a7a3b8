#!/usr/bin/env python3
"""Start-up of a real framework: the Spring Boot web application of the
Maven table (tests/maven_table/spring-boot), from the start of its process
to its first HTTP answer (it fetches its own page and prints "status: 200",
its first line with logging off), packaged by the Maven plugin in the
default layout and flat with the class-data cache (first run and cached),
against java -cp over Maven's class path and, on Java 24 and later, java -cp
with an ahead-of-time cache made by one training run.

Builds the application with Maven offline (the Maven table fetches what it
needs; the plugin must be installed, as ./check.sh does), then measures with
launch_bench.py, whose figures and ratios it prints.
Usage: spring_boot_bench.py BUILD_DIR [--java-home HOME] [--rounds N]"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
TABLE = HERE.parent / 'tests' / 'maven_table'
MODULE = 'spring-boot'
ARGS = ['--logging.level.root=OFF']  # the first line printed is then the answer's status
LIBRARIES = ('lib/server/libjvm.so', 'jre/lib/amd64/server/libjvm.so')


def feature_version(java_home):
    release = (Path(java_home) / 'release').read_text()
    version = release.split('JAVA_VERSION="', 1)[1].split('"', 1)[0]
    return int(version.split('.')[1] if version.startswith('1.') else version.split('.')[0].split('-')[0])


def package(work, java_home, launcher, layout_options):
    """The module packaged for java_home's runtime alone; its folder."""
    project = work / ('flat' if layout_options else 'default')
    shutil.copytree(TABLE, project, ignore=shutil.ignore_patterns('target', '*.py', 'CMakeLists.txt'))
    library = next(Path(java_home) / name for name in LIBRARIES if (Path(java_home) / name).is_file())
    command = ['mvn', '-B', '-q', '-o', '-f', str(project / 'pom.xml'), '-pl', MODULE, 'package',
               f'-Dqov.jvmdll={library}', '-Dqov.jreOrder=c', f'-Dqov.launcher={launcher}', *layout_options]
    subprocess.run(command, check=True, env={**os.environ, 'JAVA_HOME': str(java_home)})
    return project / MODULE / 'target'


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('build', help='the linux-x86_64 build folder')
    parser.add_argument('--java-home', help='the runtime to measure on (default: the build\'s JDK)')
    parser.add_argument('--rounds', type=int, default=10)
    options = parser.parse_args()
    build = Path(options.build).resolve()
    java_home = Path(options.java_home or Path(shutil.which('javac')).resolve().parents[1])
    java = str(java_home / 'bin' / 'java')
    work = Path(tempfile.mkdtemp(prefix='qov-spring-boot-bench-'))
    try:
        launcher = build / 'launcher' / 'qov'
        default = package(work, java_home, launcher, [])
        flat = package(work, java_home, launcher, ['-Dqov.flat=true', '-Dqov.classDataCache=true'])
        jar = default / f'{MODULE}-1.0.jar'
        classpath = ':'.join([str(jar), (default / 'classpath.txt').read_text().strip()])
        java_cp = [java, '-cp', classpath, 'demo.boot.App', *ARGS]
        variants = {
            'packaged': [str(default / f'{MODULE}-1.0'), *ARGS],
            'flat + class-data cache': [str(flat / f'{MODULE}-1.0'), *ARGS],
            'flat, first run': [str(flat / f'{MODULE}-1.0'), *ARGS],
        }
        if feature_version(java_home) >= 24:
            cache = work / 'app.aot'
            subprocess.run([java, f'-XX:AOTCacheOutput={cache}', *java_cp[1:]], check=True, capture_output=True)
            variants['java -cp + AOT cache'] = [java, f'-XX:AOTCache={cache}', *java_cp[1:]]
        variants['java -cp'] = java_cp
        config = work / 'spring-boot-bench.json'
        config.write_text(json.dumps({'spring boot, to its first HTTP answer': {
            'variants': variants, 'targets': {}, 'first_runs': ['flat, first run']}}))
        return subprocess.run([sys.executable, str(HERE / 'launch_bench.py'), str(config),
                               '--rounds', str(options.rounds)]).returncode
    finally:
        shutil.rmtree(work)


if __name__ == '__main__':
    sys.exit(main())
