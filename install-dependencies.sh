#!/usr/bin/env bash
# Installs the Debian packages a build needs and this machine lacks; does
# nothing when all are present.
# Usage: ./install-dependencies.sh [linux|all]   (default: all)
#   linux  what the linux-x86_64 preset needs (the launcher, qov-pack, the example)
#          and Maven for the packager in Java
#   all    also MinGW-w64, Wine, Clang, the jars the benchmarks and the
#          real-program tests load, the readers and the virtual display
#          the Windows tests use, debootstrap for the runtime matrix,
#          for the splash-screen tests the JDK's splash-screen library (not
#          in the headless packages) and a screenshot tool, and GTK 3 for
#          the JavaFX program among the real programs from Maven Central;
#          for linux-aarch64 the ARM64 cross compiler, ARM64 zlib, qemu's
#          user-mode emulator and the ARM64 root its tests run in
#          (tests/arm64_root.sh, made once and cached)
set -euo pipefail

# Debian 12 has OpenJDK 17; Debian 13 has none, its JDKs are 21 and 25.
# GTK 3, which JavaFX draws with, took the t64 name in Debian 13.
case $(cat /etc/debian_version) in
  12.*|bookworm/*) jdk=openjdk-17-jdk-headless gtk=libgtk-3-0 ;;
  *) jdk=openjdk-21-jdk-headless gtk=libgtk-3-0t64 ;;
esac
jre=${jdk%-jdk-headless}-jre  # the full runtime, with its splash-screen library
packages=(cmake ninja-build g++ zlib1g-dev googletest libbenchmark-dev "$jdk" python3 libasm-java maven)
if [ "${1:-all}" = all ]; then
  packages+=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64
             clang libclang-rt-dev libguava-java libcommons-lang3-java libcommons-io-java
             antlr4 liblog4j2-java libjsonp-java libspring-core-java libreflections-java libtomcat9-java
             libtaglibs-standard-impl-java ant libclojure-java libbyte-buddy-java
             icoutils unzip xvfb xauth xdotool debootstrap "$jre" imagemagick osslsigncode "$gtk"
             g++-aarch64-linux-gnu zlib1g-dev:arm64 qemu-user-static)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
if ((${#missing[@]})); then
  echo "== installing ${missing[*]}"
  # Packages of another architecture need it added to dpkg first.
  if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
  fi
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
if [ "${1:-all}" = all ]; then
  "$(dirname "$0")"/tests/arm64_root.sh >/dev/null
fi
