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
"""
import argparse
import json
import os
import random
import re
import statistics
import sys
import time


def run_once(argv):
    read_end, write_end = os.pipe()
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, write_end, 1)])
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


def measure(variants, rounds, warmup):
    samples = {name: [] for name in variants}
    # What each variant did, all told, and without the resources read: a
    # flat package merges the same-named resources of its jars, so it reads
    # fewer of them, and only its classes must match the others'.
    work, classes = {}, {}
    names = list(variants)
    for r in range(warmup + rounds):
        random.shuffle(names)
        for name in names:
            line, figures = run_once(variants[name])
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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("config", help="launch-bench.json written by the build")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--only", help="run this measurement only")
    args = parser.parse_args()
    with open(args.config) as f:
        config = json.load(f)
    units = {"wall": "ms", "first": "ms", "cpu": "ms", "rss": "MiB", "main": "ms"}
    for measurement, setup in config.items():
        if args.only and measurement != args.only:
            continue
        variants, targets = setup["variants"], setup["targets"]
        medians = measure(variants, args.rounds, args.warmup)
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

if __name__ == "__main__":
    main()
