#!/usr/bin/env python3
"""Packaging time: each packager command packages the same application, a
main jar and COUNT library jars found on this machine (distinct file names,
from /usr/share/java and the local Maven repository), for Linux; the median
wall time of ROUNDS interleaved rounds, the runtime's start included, and
its ratio to the first command's.
Usage: pack_bench.py [--count N] [--rounds N] [--flat] [--launcher FILE] NAME=COMMAND... (COMMAND split on spaces)
  e.g. pack_bench.py qov-pack=build/linux-x86_64/packager/qov-pack \\
                     'java-jar=java -jar build/linux-x86_64/packager/qov-pack.jar'"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

SOURCES = [Path('/usr/share/java'), Path.home() / '.m2' / 'repository']


def library_jars(count):
    """count readable jars with distinct file names, in a stable order."""
    chosen = {}
    for source in SOURCES:
        for jar in sorted(source.rglob('*.jar')):
            real = jar.resolve()
            if real.name in chosen or not real.is_file() or not zipfile.is_zipfile(real):
                continue
            chosen[real.name] = real
            if len(chosen) == count:
                return list(chosen.values())
    sys.exit(f'only {len(chosen)} jars found in {", ".join(map(str, SOURCES))}; {count} wanted')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--count', type=int, default=712)
    parser.add_argument('--rounds', type=int, default=7)
    parser.add_argument('--flat', action='store_true',
                        help='package in the flat layout (at most 65535 entries: fewer jars)')
    parser.add_argument('--launcher', default=str(Path(__file__).resolve().parent.parent / 'build' / 'linux-x86_64'
                                                  / 'launcher' / 'qov'))
    parser.add_argument('packagers', nargs='+', metavar='NAME=COMMAND')
    args = parser.parse_args()
    packagers = [p.split('=', 1) for p in args.packagers]
    libs = library_jars(args.count)
    with tempfile.TemporaryDirectory(prefix='qov-pack-bench-') as work:
        main_jar = Path(work) / 'app.jar'
        with zipfile.ZipFile(main_jar, 'w') as jar:
            jar.writestr('META-INF/MANIFEST.MF', 'Manifest-Version: 1.0\r\nMain-Class: App\r\n\r\n')
        options = ['--main-jar', str(main_jar), '--no-manifest-class-path', '--target', 'linux-x86_64',
                   '--launcher', args.launcher, *(['--flat'] if args.flat else [])]
        for lib in libs:
            options += ['--lib', str(lib)]
        times = {name: [] for name, _ in packagers}
        sizes = {}
        for _ in range(args.rounds):
            for name, command in packagers:
                output = Path(work) / name
                start = time.perf_counter()
                result = subprocess.run([*command.split(' '), *options, '-o', str(output)], capture_output=True)
                times[name].append(time.perf_counter() - start)
                if result.returncode != 0:
                    sys.exit(f'{name} failed: {result.stderr.decode(errors="replace").splitlines()[-1]}')
                sizes[name] = output.stat().st_size
                os.unlink(output)
    print(f'{len(libs)} library jars, {"flat" if args.flat else "default"} layout, '
          f'median of {args.rounds} rounds')
    first = statistics.median(times[packagers[0][0]])
    for name, _ in packagers:
        median = statistics.median(times[name])
        print(f'  {name:20} {median * 1000:8.0f} ms  {median / first:5.2f}x  ({sizes[name] / 1e6:.1f} MB)')


if __name__ == '__main__':
    main()
