#!/usr/bin/env bash
# A long fuzzing soak before a release: every fuzz target of the
# linux-sanitize preset runs MILLIONS million inputs (default 10), in rounds of
# one million. Each target's work corpus and the rounds it has done stay in
# build/linux-sanitize/soak/TARGET/, so a soak that was stopped goes on from
# its corpus and its last finished round when started again with the same
# count. A round that finds a fault stops the soak; the input that caused it
# is left in that folder as crash-*, leak-*, timeout-* or oom-*.
# At the end the inputs that reach code the kept corpus does not are merged
# into the target's fuzz_corpus/ in the tree: look at them, and commit the
# few that are worth keeping.
#
# Usage: tests/fuzz_soak.sh [MILLIONS] [TARGET...]   (targets: archive_fuzz config_fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

millions=${1:-10}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(archive_fuzz config_fuzz)
[[ $millions =~ ^[1-9][0-9]*$ ]] || { echo "MILLIONS must be a positive whole number" >&2; exit 2; }

declare -A kept_corpus=([archive_fuzz]=tests/archive/fuzz_corpus [config_fuzz]=tests/config/fuzz_corpus)
declare -A max_len=([archive_fuzz]=8192 [config_fuzz]=4096)
for target in "${targets[@]}"; do
  [[ -n ${kept_corpus[$target]:-} ]] || { echo "no fuzz target $target" >&2; exit 2; }
done

build=build/linux-sanitize
cmake --preset linux-sanitize >/dev/null
cmake --build --preset linux-sanitize --target "${targets[@]}"

for target in "${targets[@]}"; do
  soak=$build/soak/$target
  mkdir -p "$soak/corpus"
  # The progress file names the total it counts towards: another total starts afresh.
  progress=$soak/rounds-of-$millions
  done_rounds=$(cat "$progress" 2>/dev/null || echo 0)
  for ((round = done_rounds + 1; round <= millions; round++)); do
    echo "== $target: round $round of $millions (one million inputs)"
    "$build/tests/${target%_fuzz}/$target" -runs=1000000 -max_len="${max_len[$target]}" -timeout=20 \
      -print_final_stats=1 -artifact_prefix="$soak/" "$soak/corpus" "${kept_corpus[$target]}"
    echo "$round" >"$progress"
  done
  echo "== $target: $millions million inputs, no fault; merging what reaches new code"
  # Edges alone, not how often each runs: the kept corpus stays a few dozen inputs.
  "$build/tests/${target%_fuzz}/$target" -merge=1 -use_counters=0 -max_len="${max_len[$target]}" "${kept_corpus[$target]}" \
    "$soak/corpus"
done
