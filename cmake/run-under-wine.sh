#!/usr/bin/env bash
# Runs a Windows test program under 64-bit Wine in a prefix of its own.
# Usage: run-under-wine.sh PREFIX PROGRAM [ARGS...]
set -euo pipefail
prefix=$1; shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
mkdir -p "$prefix"
# The first run creates the prefix; tests started in parallel wait for it.
(
  flock 9
  [ -f "$prefix/system.reg" ] || "$wine" wineboot --init >/dev/null 2>&1
) 9>"$prefix.lock"
exec "$wine" "$@"
