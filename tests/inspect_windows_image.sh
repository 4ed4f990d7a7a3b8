#!/usr/bin/env bash
# Checks a Windows executable as built: its format, the console subsystem,
# and that it imports nothing but system DLLs.
# Usage: inspect_windows_image.sh OBJDUMP FORMAT EXE
set -euo pipefail
objdump=$1 format=$2 exe=$3
headers=$("$objdump" -p "$exe")
fail() { echo "$exe: $*" >&2; exit 1; }

grep -q "file format $format" <<<"$headers" || fail "not $format"
grep -Eq 'Subsystem[[:space:]]+00000003' <<<"$headers" || fail "not a console program"
allowed='^(KERNEL32|msvcrt|ADVAPI32)\.dll$'
while read -r dll; do
  [[ $dll =~ $allowed ]] || fail "imports $dll"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
echo "$exe: $format console program, system imports only"
