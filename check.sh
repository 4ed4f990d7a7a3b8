#!/usr/bin/env bash
# Installs what this machine lacks, builds every target and runs every test.
# Usage: ./check.sh [PRESET...]   (default: linux-x86_64 windows-x86 windows-x64 linux-aarch64 linux-sanitize)
set -euo pipefail
cd "$(dirname "$0")"

./install-dependencies.sh all

presets=("$@")
((${#presets[@]})) || presets=(linux-x86_64 windows-x86 windows-x64 linux-aarch64 linux-sanitize)
for preset in "${presets[@]}"; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)" -LE maven-table
done

# The packager's jar as Maven publishes it carries the launchers of every
# target, so it comes after the presets; its unit tests run, and it goes into
# the local repository for the Maven plugin, whose sample projects come next.
# The plugin goes there too, for the real programs from Maven Central it
# packages last (CTest's label maven-table).
if [[ " ${presets[*]} " == *" linux-x86_64 "* ]]; then
  echo "== packager (Maven)"
  mvn -B -q -f packager/pom.xml install
  echo "== Maven plugin"
  mvn -B -q -f maven-plugin/pom.xml install
  echo "== real programs from Maven Central"
  ctest --preset linux-x86_64 -L maven-table
fi
