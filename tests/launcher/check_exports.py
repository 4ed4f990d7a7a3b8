#!/usr/bin/env python3
"""Checks what the launcher exports for the Java runtime: the agent's
Agent_OnLoad by the name the runtime looks up (the decorated stdcall name on
32-bit Windows, the plain one elsewhere) and nothing else for Java, the
support loader's natives being bound by the launcher; on Linux also its own
dlopen, through which the runtime loads the executable as its agent.
Usage: check_exports.py pe-i386|pe-x86-64|elf TOOL EXECUTABLE
(TOOL: the target's objdump for PE, nm for ELF)"""
import re
import subprocess
import sys

PLAIN = {'Agent_OnLoad'}
# jvmti.h declares Agent_OnLoad for export, so a 32-bit image exports it
# under its stdcall name too, beside the decorated name runtimes look up.
DECORATED = {'_Agent_OnLoad@12', 'Agent_OnLoad@12'}


def pe_exports(objdump, executable):
    """The names of the export name table as objdump -p lists them."""
    dump = subprocess.run([objdump, '-p', executable], capture_output=True, text=True, check=True).stdout
    if '[Ordinal/Name Pointer] Table' not in dump:
        return set()
    table = dump.split('[Ordinal/Name Pointer] Table', 1)[1]
    names = set()
    for line in table.splitlines()[1:]:
        match = re.match(r'\s*\[\s*\d+\]\s+(?:\+base\[\s*\d+\]\s+[0-9a-fA-F]+\s+)?(\S+)\s*$', line)
        if not match:
            break
        names.add(match[1])
    return names


def elf_exports(nm, executable):
    """The defined dynamic symbols."""
    dump = subprocess.run([nm, '-D', '--defined-only', executable], capture_output=True, text=True, check=True).stdout
    return {line.split()[-1].split('@')[0] for line in dump.splitlines() if line.strip()}


def main():
    kind, tool, executable = sys.argv[1:4]
    if kind == 'elf':
        exports = elf_exports(tool, executable)
        java = {name for name in exports if 'Java_' in name or name.startswith(('JNI_', 'Agent_'))}
        problems = [f'Java exports {sorted(java)}, expected {sorted(PLAIN)}'] if java != PLAIN else []
        if 'dlopen' not in exports:
            problems.append('dlopen is not exported')
    else:
        exports = pe_exports(tool, executable)
        expected = DECORATED if kind == 'pe-i386' else PLAIN
        problems = [f'exports {sorted(exports)}, expected exactly {sorted(expected)}'] if exports != expected else []
    for problem in problems:
        print(f'{executable}: {problem}', file=sys.stderr)
    if not problems:
        print(f'{executable}: exports {sorted(exports & (PLAIN | DECORATED))}')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
