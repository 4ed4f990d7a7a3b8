#!/usr/bin/env python3
"""Turns the STRINGTABLE blocks of a .rc file into C++ source: the string
tables that POSIX builds link into an executable where Windows links the
compiled resource. Both come from the same .rc file, so the texts cannot
drift apart. Only what the launcher's .rc uses is understood; anything else
stops the build rather than giving a table that differs from the resource.

With --texts it writes instead every entry as UTF-8 text, for the tests
that check what the launcher shows against the .rc file itself.

Usage: string_table.py [--texts] INPUT.rc OUTPUT.cpp
"""
import re
import sys


def parse(path):
    """Returns {(language id, block number): {entry index: text}}."""
    tables = {}
    language = None
    inside = False
    utf8 = False
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            line = raw.strip()

            def fail(why):
                sys.exit(f"{path}:{number}: {why}")

            if not line or line.startswith("//"):
                continue
            if line == "#pragma code_page(65001)":
                utf8 = True
                continue
            match = re.fullmatch(r"LANGUAGE\s+(\d+)\s*,\s*(\d+)", line)
            if match and not inside:
                language = int(match[1]) | int(match[2]) << 10
                continue
            if line == "STRINGTABLE" and not inside:
                if language is None or not utf8:
                    fail("STRINGTABLE needs LANGUAGE and #pragma code_page(65001) before it")
                continue
            if line in ("BEGIN", "END"):
                inside = line == "BEGIN"
                continue
            match = re.fullmatch(r'(\d+)\s*,\s*"((?:[^"]|"")*)"', line)
            if match and inside:
                ident = int(match[1])
                text = match[2].replace('""', '"')
                if "\\" in text or ident > 0xFFFF:
                    fail("escape sequences and ids above 65535 are not supported")
                entries = tables.setdefault((language, ident // 16 + 1), {})
                if ident % 16 in entries:
                    fail(f"id {ident} given twice")
                entries[ident % 16] = text
                continue
            fail(f"not understood: {line}")
    return tables


def block_units(entries):
    """The block as the resource holds it: 16 entries, each a count and
    that many UTF-16 units."""
    units = []
    for index in range(16):
        encoded = entries.get(index, "").encode("utf-16-le")
        units.append(len(encoded) // 2)
        units.extend(int.from_bytes(encoded[i:i + 2], "little") for i in range(0, len(encoded), 2))
    return units


def main(source_path, output_path):
    tables = parse(source_path)
    lines = [f"// Generated from {source_path} by {sys.argv[0]}; do not edit.",
             '#include "platform/posix/string_table.h"', "",
             "namespace qov::platform {", "namespace {", ""]
    rows = []
    for serial, ((language, block), entries) in enumerate(sorted(tables.items())):
        units = block_units(entries)
        lines.append(f"const char16_t kBlock{serial}[] = {{")
        for start in range(0, len(units), 12):
            lines.append("    " + ", ".join(f"0x{u:04x}" for u in units[start:start + 12]) + ",")
        lines.append("};")
        rows.append(f"    {{{language}, {block}, kBlock{serial}, {len(units)}}},")
    lines += ["", "}  // namespace", "", "const StringTable kStringTables[] = {"] + rows + ["};",
              f"const int32_t kStringTableCount = {len(rows)};", "", "}  // namespace qov::platform", ""]
    with open(output_path, "w", encoding="utf-8") as output:
        output.write("\n".join(lines))


def c_string(text):
    """text as a C string literal of UTF-8 bytes; octal escapes, which never
    run on into the next character, for everything but printable ASCII."""
    return '"' + ''.join(chr(b) if 0x20 <= b < 0x7F and b not in b'"\\?' else f'\\{b:03o}'
                         for b in text.encode('utf-8')) + '"'


def write_texts(source_path, output_path):
    rows = [f"    {{{language}, {(block - 1) * 16 + index}, {c_string(text)}}},"
            for (language, block), entries in sorted(parse(source_path).items())
            for index, text in sorted(entries.items())]
    lines = [f"// Generated from {source_path} by {sys.argv[0]}; do not edit.",
             "// Every string-table entry: language id, message id, UTF-8 text.",
             "#pragma once", "", "#include <cstdint>", "", "namespace qov::test {", "",
             "struct RcText {", "  uint32_t language;", "  uint32_t id;", "  const char* text;", "};", "",
             "inline const RcText kRcTexts[] = {"] + rows + ["};", "", "}  // namespace qov::test", ""]
    with open(output_path, "w", encoding="utf-8") as output:
        output.write("\n".join(lines))


if __name__ == "__main__":
    arguments = sys.argv[1:]
    texts = arguments[:1] == ["--texts"]
    if texts:
        arguments = arguments[1:]
    if len(arguments) != 2:
        sys.exit(__doc__)
    (write_texts if texts else main)(*arguments)
