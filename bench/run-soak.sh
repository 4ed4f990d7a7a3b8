#!/usr/bin/env bash
# Builds the Linux preset and runs many threads against one packaged
# application for a while: every entry of guava, commons-lang3 and commons-io
# read through resource URLs and checked against what `java -cp` reads, and
# classes loaded through support loaders at once. Ends with "errors 0", or
# fails. Usage: bench/run-soak.sh [SECONDS [THREADS]]   (default 20 and 64)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20} threads=${2:-64}
cmake --preset linux-x86_64 >/dev/null
cmake --build --preset linux-x86_64 --target launch_bench >/dev/null
launch=build/linux-x86_64/bench/launch
digests=$(mktemp)
trap 'rm -f "$digests"' EXIT
class_path=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["loading"]["variants"]["java -cp"][2])' \
             "$launch/launch-bench.json")
java -cp "$class_path" Soak record "$digests"
timeout $((seconds + 120)) "$launch/soak-stored" check "$digests" "$seconds" "$threads"
