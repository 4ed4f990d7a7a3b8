#!/usr/bin/env bash
# Installs what this machine lacks, builds every target and runs every test.
# Usage: ./check.sh [PRESET...]   (default: linux-x86_64 windows-x86 windows-x64 linux-sanitize)
set -euo pipefail
cd "$(dirname "$0")"

./install-dependencies.sh all

presets=("$@")
((${#presets[@]})) || presets=(linux-x86_64 windows-x86 windows-x64 linux-sanitize)
for preset in "${presets[@]}"; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)" -LE java_packager
done

# The packager in Java: its jar carries the launchers just built, so it comes
# after the presets; then it is compared with qov-pack. It is installed into
# the local repository for the Maven plugin, whose sample projects come last.
if [[ " ${presets[*]} " == *" linux-x86_64 "* ]]; then
  echo "== packager (Java)"
  mvn -B -q -f packager/pom.xml install
  cmake --preset linux-x86_64 >/dev/null  # registers the comparison now that the jar exists
  ctest --preset linux-x86_64 -L java_packager
  echo "== Maven plugin"
  mvn -B -q -f maven-plugin/pom.xml verify
fi
