#!/usr/bin/env bash
# Checks a Windows executable as built: its format, its subsystem (console
# or GUI), and that it imports nothing but system DLLs.
# Usage: inspect_windows_image.sh OBJDUMP FORMAT console|gui EXE
set -euo pipefail
objdump=$1 format=$2 subsystem=$3 exe=$4
headers=$("$objdump" -p "$exe")
fail() { echo "$exe: $*" >&2; exit 1; }

grep -q "file format $format" <<<"$headers" || fail "not $format"
case $subsystem in
  console) number=3 ;;
  gui) number=2 ;;
  *) fail "unknown subsystem $subsystem" ;;
esac
grep -Eq "Subsystem[[:space:]]+0000000$number" <<<"$headers" || fail "not a $subsystem program"
allowed='^(KERNEL32|msvcrt|ADVAPI32)\.dll$'
while read -r dll; do
  [[ $dll =~ $allowed ]] || fail "imports $dll"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
echo "$exe: $format $subsystem program, system imports only"
