#!/usr/bin/env bash
# Builds the Linux preset and compares packaged executables with `java -cp`:
# class and resource loading, start-up and peak memory. Arguments go to
# bench/launch_bench.py (for example --rounds 30).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset linux-x86_64 >/dev/null
cmake --build --preset linux-x86_64 --target launch_bench
exec python3 bench/launch_bench.py build/linux-x86_64/bench/launch/launch-bench.json "$@"
