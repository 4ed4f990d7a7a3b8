#!/usr/bin/env python3
"""Runs the probe in an English and a Chinese locale for every message of
messages.rc and a few ids it lacks, and checks the line it prints: the text
that messages.rc gives (message 6 with its four numbers), in the system's
narrow encoding, then a line break.
Usage: report_launch_failure.py CHINESE_ENCODING PROGRAM...
  CHINESE_ENCODING: the narrow encoding under a Chinese locale (UTF-8, CP936)
  PROGRAM...: the probe, behind its emulator if it needs one"""
import os
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean of byte code
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'cmake'))
import string_table  # noqa: E402

RC = Path(__file__).resolve().parents[2] / 'launcher' / 'messages.rc'
LOCALES = {1033: 'en_US.UTF-8', 2052: 'zh_CN.UTF-8'}
VERSIONS = ('1', '4', '1', '5')  # found 1.4, required 1.5


def main(chinese_encoding, program):
    tables = string_table.parse(RC)
    failures = 0
    for language, locale in LOCALES.items():
        texts = {(block - 1) * 16 + index: text for (lang, block), entries in tables.items() if lang == language
                 for index, text in entries.items()}
        encoding = chinese_encoding if language == 2052 else 'utf-8'
        for status in sorted({0, 9, 16, *texts}):
            expected = texts.get(status, '')
            if '%d' in expected:
                expected = expected % tuple(map(int, VERSIONS))
            env = {**os.environ, 'LC_ALL': locale, 'LANG': locale}
            printed = subprocess.run([*program, str(status), *VERSIONS], capture_output=True, env=env,
                                     check=True).stdout
            # Windows writes the line break as CR LF.
            text = printed.decode(encoding).replace('\r\n', '\n')
            if text != expected + '\n':
                print(f'FAIL {locale} status {status}: expected {expected!r}, got {printed!r}', file=sys.stderr)
                failures += 1
    print(f'{failures} failed' if failures else 'every message as messages.rc gives it, in both languages')
    return 1 if failures else 0


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
