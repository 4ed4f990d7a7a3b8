#!/usr/bin/env bash
# Runs the probe in an English and a Chinese locale and checks the line it
# prints: the message in the system's narrow encoding, then a line break.
# Usage: report_launch_failure.sh CHINESE_ENCODING PROGRAM...
#   CHINESE_ENCODING: the narrow encoding under a Chinese locale (UTF-8, CP936)
#   PROGRAM...: the probe, behind its emulator if it needs one
set -euo pipefail
chinese_encoding=$1; shift
out=$(mktemp); trap 'rm -f "$out"' EXIT
failures=0

# check LOCALE EXPECTED STATUS [NUMBERS...]
check() {
  local locale=$1 expected=$2; shift 2
  local encoding=UTF-8
  [[ $locale == zh* ]] && encoding=$chinese_encoding
  LC_ALL=$locale LANG=$locale "$@" >"$out"
  # Windows writes the line break as CR LF.
  if ! iconv -f "$encoding" -t UTF-8 "$out" | sed 's/\r$//' | cmp -s - <(printf '%s\n' "$expected"); then
    echo "FAIL $locale status $*: expected '$expected', got:" >&2
    od -c "$out" >&2
    failures=$((failures + 1))
  fi
}

en=en_US.UTF-8 zh=zh_CN.UTF-8
check $en "Java Runtime Environment not found." "$@" 1
check $en "Java virtual machine version 1.4 is too low, require 1.5 or higher." "$@" 6 1 4 1 5
check $en "" "$@" 9
check $en "" "$@" 16
check $zh "Java 运行环境未找到。" "$@" 1
check $zh "Java 运行环境无效。" "$@" 2
check $zh "Java 虚拟机初始化失败。" "$@" 3
check $zh "Java 虚拟机创建失败。" "$@" 4
check $zh "未能获取 Java 虚拟机版本。" "$@" 5
check $zh "Java 虚拟机版本 1.4 太低，需要 1.5 或更高版本。" "$@" 6 1 4 1 5
check $zh "主启动类未找到。" "$@" 7
check $zh "主启动类无效，缺少 main 方法。" "$@" 8
check $zh "错误" "$@" 10
check $zh "" "$@" 0
exit $((failures > 0))
