#!/usr/bin/env python3
"""Whole-process comparison of packaged executables with `java -cp`.

Reads the variants the build wrote (launch-bench.json: for each measurement,
the command of every variant, the baseline (mostly `java -cp`) last, and the
ratios to it that the first variant should stay within), runs them in turn
round after round, each round in a new order, and prints the median of every
figure and each variant's ratio to the baseline:

  wall   from the start of the process to its end
  first  from the start to its first line of output
  cpu    user + system time of the process
  rss    its peak resident set (max RSS)
  main   what the application itself reports in microseconds, if it does

The variants of one measurement must print the same first line apart from
the "micros" figure, so all of them are known to have done the same work.

A variant the measurement lists under "first_runs" starts each time with an
empty class-data cache: its figures are those of a package's first run,
which records its classes, and "archive" is the time from its start until
the process it leaves behind has written the archive. Every other variant
runs on the cache the warm-up rounds filled.
"""
import argparse
import json
import os
import random
import re
import shutil
import statistics
import sys
import tempfile
import time


def run_once(argv, env=None):
    read_end, write_end = os.pipe()
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env or os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, write_end, 1)])
    os.close(write_end)
    output = b""
    first = None
    while chunk := os.read(read_end, 65536):
        if first is None:
            first = time.perf_counter() - start
        output += chunk
    os.close(read_end)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed with status {os.waitstatus_to_exitcode(status)}")
    line = output.decode().splitlines()[0] if output else ""
    micros = re.search(r"\bmicros (\d+)", line)
    return line, {
        "wall": wall * 1e3,
        "first": (first if first is not None else wall) * 1e3,
        "cpu": (usage.ru_utime + usage.ru_stime) * 1e3,
        "rss": usage.ru_maxrss / 1024,
        "main": int(micros.group(1)) / 1e3 if micros else None,
    }


def class_data_folder(cache_home):
    return os.path.join(cache_home, "qov", "class-data")


def wait_for_archives(folder, timeout=120):
    """Until no file on its way to an archive is left in folder; the time it took, in ms."""
    start = time.perf_counter()
    while os.path.isdir(folder) and any(n.endswith(".tmp") for n in os.listdir(folder)):
        if time.perf_counter() - start > timeout:
            sys.exit(f"the class-data archives of {folder} were not written within {timeout} s")
        time.sleep(0.005)
    return (time.perf_counter() - start) * 1e3


def run_first(argv):
    """A run with an empty class-data cache, and when the archive it left to be written was there."""
    cache_home = tempfile.mkdtemp(prefix="qov-bench-cache-")
    try:
        line, figures = run_once(argv, {**os.environ, "XDG_CACHE_HOME": cache_home})
        folder = class_data_folder(cache_home)
        figures["archive"] = figures["wall"] + wait_for_archives(folder)
        if not any(n.endswith(".jsa") for n in os.listdir(folder)):
            sys.exit(f"{argv[0]} left no class-data archive in {folder}")
    finally:
        shutil.rmtree(cache_home)
    return line, figures


def measure(variants, rounds, warmup, first_runs):
    samples = {name: [] for name in variants}
    # What each variant did, all told, and without the resources read: a
    # flat package merges the same-named resources of its jars, so it reads
    # fewer of them, and only its classes must match the others'.
    work, classes = {}, {}
    names = list(variants)
    for r in range(warmup + rounds):
        random.shuffle(names)
        if r == warmup:
            user_cache = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
            wait_for_archives(class_data_folder(user_cache))
        for name in names:
            line, figures = (run_first if name in first_runs else run_once)(variants[name])
            done = re.sub(r"\bmicros \d+", "", line)
            classes.setdefault(re.sub(r"\bresources \d+ bytes \d+", "", done), name)
            if not name.startswith("flat"):
                work.setdefault(done, name)
            if r >= warmup:
                samples[name].append(figures)
    for did in (work, classes):
        if len(did) > 1:
            sys.exit("the variants did different work:\n" + "\n".join(f"  {n}: {w!r}" for w, n in did.items()))
    return {name: {key: statistics.median(s[key] for s in runs) if runs[0][key] is not None else None
                   for key in runs[0]} for name, runs in samples.items()}


def archive_line(medians, first_runs, baseline):
    parts = [f"{name}: {medians[name]['archive']:.1f} ms ({medians[name]['archive'] / baseline['wall']:.3f} "
             f"java -cp runs)" for name in first_runs]
    return "  archive written, from the first run's start: " + "; ".join(parts)


def on_runtime(variants, java_home, scratch):
    """The variants run on the runtime of java_home: java by its path, the
    packages through PATH (their search finds the java command there first)
    and JAVA_HOME, and every archive java -cp is given written again by that
    runtime (an archive fits the runtime that wrote it only)."""
    java = os.path.join(java_home, "bin", "java")
    os.environ["PATH"] = os.path.join(java_home, "bin") + os.pathsep + os.environ["PATH"]
    os.environ["JAVA_HOME"] = java_home
    moved = {}
    for name, argv in variants.items():
        if argv[0].endswith(os.sep + "java"):
            argv = [java, *argv[1:]]
            for i, arg in enumerate(argv):
                if arg.startswith("-XX:SharedArchiveFile="):
                    archive = os.path.join(scratch, f"{len(moved)}.jsa")
                    argv[i] = "-XX:SharedArchiveFile=" + archive
                    training = [java, "-XX:ArchiveClassesAtExit=" + archive, *argv[i + 1:]]
                    run_once(training)
        moved[name] = argv
    return moved


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("config", help="launch-bench.json written by the build")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--only", help="run this measurement only")
    parser.add_argument("--java-home", help="run every variant on this runtime, not on the build's")
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="qov-bench-")
    with open(args.config) as f:
        config = json.load(f)
    units = {"wall": "ms", "first": "ms", "cpu": "ms", "rss": "MiB", "main": "ms"}
    for measurement, setup in config.items():
        if args.only and measurement != args.only:
            continue
        variants, targets = setup["variants"], setup["targets"]
        if args.java_home:
            variants = on_runtime(variants, args.java_home, scratch)
        first_runs = setup.get("first_runs", [])
        medians = measure(variants, args.rounds, args.warmup, first_runs)
        names = list(variants)
        baseline = medians[names[-1]]
        width = max(len(n) for n in names) + 2
        print(f"\n{measurement} (medians of {args.rounds} interleaved runs; ratios to {names[-1]})")
        print(f"  {'figure':<10}" + "".join(f"{n:>{width}}" for n in names)
              + "".join(f"{'ratio ' + n:>{width + 6}}" for n in names[:-1]) + f"{'target':>8}")
        for key, unit in units.items():
            if baseline[key] is None:
                continue
            row = f"  {key + ' ' + unit:<10}" + "".join(f"{medians[n][key]:>{width}.1f}" for n in names)
            row += "".join(f"{medians[n][key] / baseline[key]:>{width + 6}.3f}" for n in names[:-1])
            row += f"{'<= ' + str(targets[key]):>8}" if key in targets else ""
            print(row)
        if first_runs:
            print(archive_line(medians, first_runs, baseline))
    shutil.rmtree(scratch)

if __name__ == "__main__":
    main()
