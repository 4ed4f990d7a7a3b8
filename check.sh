#!/usr/bin/env bash
# Installs what this machine lacks, builds every target and runs every test.
# Usage: ./check.sh [PRESET...]   (default: linux-x86_64 windows-x86 windows-x64 linux-sanitize)
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ zlib1g-dev googletest libbenchmark-dev openjdk-17-jdk-headless python3
          g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64 libasm-java
          clang libclang-rt-dev libguava-java libcommons-lang3-java libcommons-io-java)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "== installing ${missing[*]}"
  sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

presets=("$@")
((${#presets[@]})) || presets=(linux-x86_64 windows-x86 windows-x64 linux-sanitize)
for preset in "${presets[@]}"; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
done
