#!/usr/bin/env bash
# The ARM64 root that linux-aarch64's programs run in on this x86-64 host,
# as qemu-aarch64-static -L ROOT PROGRAM: the C and C++ libraries, zlib and
# an OpenJDK runtime, unpacked from Debian's arm64 packages. Made once and
# cached under $QOV_ARM64_ROOT (default /var/cache/qov-arm64-root); made
# again when missing or with --rebuild. Prints the root's path. Making it
# needs root (the arm64 architecture is added to dpkg, apt's lists updated).
# Usage: tests/arm64_root.sh [--rebuild]
set -euo pipefail

root=${QOV_ARM64_ROOT:-/var/cache/qov-arm64-root}
rebuild=
if [ "${1:-}" = --rebuild ]; then rebuild=1; fi

# Debian 13 has no OpenJDK 17: its runtime is 21.
case $(cat /etc/debian_version) in
  12.*|bookworm/*) jre=openjdk-17-jre-headless ;;
  *) jre=openjdk-21-jre-headless ;;
esac
packages=(libc6 libgcc-s1 libstdc++6 zlib1g "$jre")

# The runtime's home below a root (java-1.17.0-openjdk-arm64 is a link to it).
runtime_home() { find "$1/usr/lib/jvm" -mindepth 1 -maxdepth 1 -type d -name 'java-*-openjdk-arm64' 2>/dev/null; }
complete() { local home; home=$(runtime_home "$1") && [ -n "$home" ] && [ -x "$home/bin/java" ]; }

if [ -z "$rebuild" ] && complete "$root"; then echo "$root"; exit 0; fi

[ "$(id -u)" -eq 0 ] || exec sudo QOV_ARM64_ROOT="$root" "$0" "$@"
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9
if [ -z "$rebuild" ] && complete "$root"; then echo "$root"; exit 0; fi

start=$SECONDS
echo "== making the ARM64 root $root: ${packages[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64
fi
apt-get -o DPkg::Lock::Timeout=900 update -qq
# Filled beside its place and renamed when complete, so an interrupted run
# never leaves a root that looks finished.
tmp=$(mktemp -d "$root.building.XXXXXX")
chmod 755 "$tmp"
trap 'rm -rf --one-file-system "$tmp" "$tmp.debs"' EXIT
mkdir "$tmp.debs"
# apt-get download drops root's rights for the fetch (user _apt).
chmod 777 "$tmp.debs"
(cd "$tmp.debs" && apt-get download -q "${packages[@]/%/:arm64}" >&2)
for deb in "$tmp.debs"/*.deb; do dpkg-deb -x "$deb" "$tmp"; done

# Debian 13's packages keep everything below usr/; the program interpreter
# is still /lib/ld-linux-aarch64.so.1, as base-files' links make it on a
# real system.
for dir in bin sbin lib; do
  if [ -d "$tmp/usr/$dir" ] && [ ! -e "$tmp/$dir" ]; then ln -s "usr/$dir" "$tmp/$dir"; fi
done
# qemu's -L looks in the root first, but the kernel resolves a link: an
# absolute one (the runtime's jvm.cfg, its conf/ and security files point
# into /etc) would lead to the host's files. Made relative, every link stays
# inside the root, whichever path the root is reached by.
while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  ln -sfn "$(realpath -s -m --relative-to="$(dirname "$link")" "$tmp$target")" "$link"
done < <(find "$tmp" -type l -lname '/*' -print0)

qemu-aarch64-static -L "$tmp" "$(runtime_home "$tmp")/bin/java" -version >&2
if [ -d "$root" ]; then mv -T "$root" "$tmp.old"; fi
mv -T "$tmp" "$root"
rm -rf --one-file-system "$tmp.old"
echo "== made $root in $((SECONDS - start)) s" >&2
echo "$root"
