#!/usr/bin/env bash
# Builds the Linux preset and runs the benchmarks; arguments go to Google Benchmark
# (for example --benchmark_filter=Lookup).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset linux-x86_64 >/dev/null
cmake --build --preset linux-x86_64 --target archive_bench
exec build/linux-x86_64/bench/archive_bench "$@"
