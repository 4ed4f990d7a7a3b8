#!/usr/bin/env bash
# Checks that a Windows executable carries the message string table exactly
# as the .rc file gives it, in English and in Chinese.
# Usage: inspect_string_table.sh WINDRES EXE RC
set -euo pipefail
windres=$1 exe=$2 rc=$3
# Memory flags are not kept in an executable; only the texts are compared.
dump() { "$windres" -i "$1" -O rc | sed 's/^STRINGTABLE .*/STRINGTABLE/'; }
carried=$(dump "$exe")
written=$(dump "$rc")
fail() { echo "$exe: $*" >&2; exit 1; }
[[ $carried == *"LANGUAGE 9, 1"* && $carried == *"LANGUAGE 4, 2"* ]] || fail "lacks a language"
[[ $carried == "$written" ]] || fail "string table differs from $rc"
echo "$exe: string table in English and Chinese as $rc gives it"
