#!/usr/bin/env bash
# The launcher's compatibility tests (a packaged application against java -cp
# on the same jars: test_compatibility.py, test_real_programs.py,
# test_java_parity.py) with every
# Java a user may have: 8, 11, 17, 21 and 25. A version this machine has
# installed runs as it is; the others come from Debian trees made with
# debootstrap and cached under $QOV_RUNTIME_CACHE (default
# /var/cache/qov-runtimes), where both sides of each comparison run with
# chroot: those builds need a newer C library than the host's, and the
# launcher built here runs there unchanged. Making or entering a tree needs
# root. Prints one line per runtime, then "N passed, N failed"; exits 1 when
# a runtime failed. Each runtime's test output is kept in a log.
# Usage: tests/runtime_matrix.sh [--rebuild] BUILD_DIR [VERSION...]
#        tests/runtime_matrix.sh [--rebuild] QOV_PACK LAUNCHER JAVAC [VERSION...]
#   --rebuild  makes the trees of the runtimes run anew; a cached tree is used as it is otherwise
set -euo pipefail

usage='usage: runtime_matrix.sh [--rebuild] BUILD_DIR|QOV_PACK LAUNCHER JAVAC [VERSION...]'
here=$(cd "$(dirname "$0")" && pwd)
cache=${QOV_RUNTIME_CACHE:-/var/cache/qov-runtimes}
rebuild=
if [ "${1:-}" = --rebuild ]; then rebuild=1; shift; fi
if [ -d "${1:?$usage}" ]; then
  build=$(cd "$1" && pwd)
  tools=("$build/packager/qov-pack" "$build/launcher/qov" "$(sed -n 's/^QOV_JAVAC:[A-Z]*=//p' "$build/CMakeCache.txt")")
  logs=$build/runtime-matrix
  shift
else
  (($# >= 3)) || { echo "$usage" >&2; exit 2; }
  tools=("$(realpath "$1")" "$(realpath "$2")" "$3")
  logs=$(mktemp -d "${TMPDIR:-/tmp}/qov-runtime-matrix.XXXXXX")
  shift 3
fi
mkdir -p "$logs"

# The versions, and the Debian suite each comes from when this machine lacks
# it. A tree must be at least as new as this machine, since the launcher
# built here needs its C library (built on Debian 13 it needs glibc 2.38,
# Debian 12 has 2.36): so 17, which Debian 13 lacks, comes from unstable, not
# from Debian 12.
matrix=(8 11 17 21 25)
declare -A suite_of=([8]=sid [11]=sid [17]=sid [21]=trixie [25]=trixie)
versions=("$@")
((${#versions[@]})) || versions=("${matrix[@]}")
for version in "${versions[@]}"; do
  [ -n "${suite_of[$version]:-}" ] || { echo "runtime_matrix.sh: Java $version is not in the matrix" >&2; exit 2; }
done

# The home of a JDK or JRE of version $1 installed on this machine, or nothing.
host_home() {
  local home
  for home in /usr/lib/jvm/java-"$1"-openjdk-amd64 /usr/lib/jvm/temurin-"$1"-jdk-amd64; do
    if [ -x "$home/bin/java" ]; then echo "$home"; return; fi
  done
}

# The versions the tree of suite $1 holds: every version of that suite this
# machine lacks, so that a run of some versions and a run of all share it.
tree_versions() {
  local version
  for version in "${matrix[@]}"; do
    if [ "${suite_of[$version]}" = "$1" ] && [ -z "$(host_home "$version")" ]; then echo "$version"; fi
  done
}

# The mirror apt uses for this machine's own suite, from /etc/apt/sources.list*.
mirror() {
  local codename lists
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  lists=$(compgen -G '/etc/apt/sources.list' -G '/etc/apt/sources.list.d/*.list' \
                  -G '/etc/apt/sources.list.d/*.sources' || true)
  [ -n "$lists" ] && awk -v suite="$codename" '
    function found() { if (uri != "" && index(suites " ", " " suite " ")) { print uri; done = 1; exit } }
    FNR == 1 || /^[ \t]*$/ { found(); uri = suites = "" }
    /^deb / { sub(/\[[^]]*\]/, ""); if ($3 == suite) { print $2; done = 1; exit } }
    /^URIs:/ { uri = $2 }
    /^Suites:/ { suites = $0 }
    END { if (!done) found() }' $lists | grep . || echo http://deb.debian.org/debian
}

# Fills the empty folder $1 with a minimal tree of suite $2 from mirror $3
# holding the packages $4...; runs in a mount namespace of its own, so that
# no mount it makes outlives it.
populate_tree() {
  local dir=$1 suite=$2 mirror=$3
  shift 3
  debootstrap --variant=minbase "$suite" "$dir" "$mirror" >"$dir.log" 2>&1 || { tail -20 "$dir.log" >&2; return 1; }
  mount -t proc proc "$dir/proc"
  mount --rbind /dev "$dir/dev"
  DEBIAN_FRONTEND=noninteractive chroot "$dir" apt-get install -y -q --no-install-recommends \
      libstdc++6 zlib1g "$@" >>"$dir.log" 2>&1 || { tail -20 "$dir.log" >&2; return 1; }
  chroot "$dir" apt-get clean
  rm -f "$dir"/var/lib/apt/lists/*_*
}

# Makes the tree of suite $1 unless the cache has it, and prints its path.
# It is filled in a temporary folder beside it and renamed when complete, so
# an interrupted build never leaves a tree that looks finished; one build at
# a time, and what an interrupted one left goes first.
make_tree() {
  local suite=$1 versions packages tree tmp start=$SECONDS
  mapfile -t versions < <(tree_versions "$suite")
  # JDKs: the parity tests ask the runtime's own jps and jcmd.
  tree=$cache/$suite-jdk$(printf -- '-%s' "${versions[@]}")
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  flock 9
  rm -rf --one-file-system "$cache"/.building-*
  if [ -d "$tree" ] && [ -z "$rebuild" ]; then echo "$tree"; return; fi
  packages=("${versions[@]/#/openjdk-}")
  packages=("${packages[@]/%/-jdk-headless}")
  tmp=$(mktemp -d "$cache/.building-${tree##*/}.XXXXXX")
  echo "== making ${tree##*/} from $suite: ${packages[*]}" >&2
  unshare --mount --propagation private bash -euo pipefail -c "$(declare -f populate_tree)"'; populate_tree "$@"' \
    populate_tree "$tmp" "$suite" "$(mirror)" "${packages[@]}" || { rm -rf --one-file-system "$tmp" "$tmp.log"; return 1; }
  if [ -d "$tree" ]; then mv -T "$tree" "$tmp.old"; fi
  mv -T "$tmp" "$tree"
  rm -rf --one-file-system "$tmp.old" "$tmp.log"
  echo "== made ${tree##*/} in $((SECONDS - start)) s" >&2
  echo "$tree"
}

passed=0 failed=0
for version in "${versions[@]}"; do
  home=$(host_home "$version") root= result=
  if [ -n "$home" ]; then
    where="host $home"
  else
    home=/usr/lib/jvm/java-$version-openjdk-amd64
    where="${suite_of[$version]} tree $home"
    if [ "$(id -u)" -ne 0 ]; then
      result="FAILED, a tree needs root"
    elif ! root=$(make_tree "${suite_of[$version]}"); then
      result="FAILED, the tree could not be made"
    fi
  fi
  if [ -z "$result" ]; then
    log=$logs/java-$version.log
    result=passed
    : >"$log"
    for suite_file in test_compatibility.py test_real_programs.py test_java_parity.py test_class_data_cache.py; do
      QOV_TEST_JAVA_HOME=$home QOV_TEST_ROOT=$root PYTHONDONTWRITEBYTECODE=1 \
        python3 "$here/launcher/$suite_file" "${tools[@]}" >>"$log" 2>&1 || result="FAILED, see $log"
    done
  fi
  echo "java $version ($where): $result"
  if [ "$result" = passed ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "$passed passed, $failed failed"
((failed == 0))
