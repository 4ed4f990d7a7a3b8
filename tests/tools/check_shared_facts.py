#!/usr/bin/env python3
"""Facts the launcher (C++) and the packager or the support classes (Java)
must agree on, each written once on either side: read from both sources and
compared, so that changing one side alone fails here.
Usage: check_shared_facts.py SOURCE_TREE"""
import re
import sys
from pathlib import Path

TREE = Path(sys.argv[1])
PACK = 'packager/src/main/java/com/morvelan/qov/pack'
LOADER = 'java/com/morvelan/qov/ToluvanClassLoader.java'

# (fact, C++ file, pattern, Java file, pattern): each pattern's group is the fact's value on its side.
FACTS = [
    ('the embedded configuration limit', 'config/launch_settings.h', r'kMaxEmbeddedConfigurationSize = (\d+);',
     f'{PACK}/ZipFormat.java', r'MAX_CONFIGURATION_SIZE = (\d+);'),
    ('the flat layout value', 'config/launch_settings.cpp', r'Key::Layout, From::EmbeddedOnly\) == "(\w+)"',
     f'{PACK}/ConfigurationText.java', r'SettingKey\.LAYOUT, "--flat", "(\w+)"'),
    ('the class-data cache value', 'config/launch_settings.cpp', r'Key::Classdatacache\) == "(\w+)"',
     f'{PACK}/ConfigurationText.java', r'request\.classDataCache \? "(\w+)"'),
    ('the executable path property', 'launcher/launch_application.cpp', r'"-D([\w.]+)=" \+ settings\.executable',
     'java/com/morvelan/qov/JarHandler.java', r'System\.getProperty\("([\w.]+)"\)'),
    ('the runtime image entries', 'cache/bundled_runtime.cpp', r'kEntryPrefix\[\] = "([^"]+)"',
     f'{PACK}/RuntimeImage.java', r'RUNTIME_ENTRY_PREFIX = "([^"]+)"'),
    ('the runtime image manifest', 'cache/bundled_runtime.cpp', r'kManifestEntry\[\] = "([^"]+)"',
     f'{PACK}/RuntimeImage.java', r'RUNTIME_MANIFEST_ENTRY = "([^"]+)"'),
    ("a location's archive bits", 'natives/class_loader_natives.cpp', r'kArchiveShift = (\d+);',
     LOADER, r'int archiveOf\(long location\) \{\s*return \(int\) \(location >>> (\d+)\);'),
    ("a location's version bits", 'natives/class_loader_natives.cpp', r'kVersionShift = (\d+);',
     LOADER, r'int versionOf\(long location\) \{\s*return \(int\) \(location >>> (\d+)\)'),
    ("a location's version mask", 'natives/class_loader_natives.cpp', r'kMaxVersion = (0x\w+);',
     LOADER, r'int versionOf\(long location\) \{\s*return \(int\) \(location >>> \d+\) & (0x\w+);'),
]

# The array factsOf hands to Java: each field's place in the C++ list, and the index the Java side reads it at.
FACTS_ARRAY = ('natives/class_loader_natives.cpp', r'jlong\(facts\.(\w+)\)', 'java/com/morvelan/qov/NestedJarFile.java', {
    'uncompressedSize': r'entry\.setSize\(facts\[(\d)\]\)',
    'compressedSize': r'entry\.setCompressedSize\(facts\[(\d)\]\)',
    'crc': r'entry\.setCrc\(facts\[(\d)\]\)',
    'method': r'entry\.setMethod\(\(int\) facts\[(\d)\]\)',
    'dosDateTime': r'entry\.setTime\(javaTime\(facts\[(\d)\]\)\)',
})


def value(path, pattern):
    found = re.findall(pattern, (TREE / path).read_text())
    if len(found) != 1:
        sys.exit(f'{path}: {len(found)} matches of {pattern}, not one: the check must follow the code')
    return found[0]


def main():
    failures = [f'{fact}: {cpp} says {value(cpp, a)!r}, {java} says {value(java, b)!r}'
                for fact, cpp, a, java, b in FACTS if value(cpp, a) != value(java, b)]
    cpp, listed, java, read_at = FACTS_ARRAY
    fields = re.findall(listed, (TREE / cpp).read_text())
    failures += [f'factsOf: {cpp} puts {field} at {fields.index(field) if field in fields else "no place"}, '
                 f'{java} reads it at {value(java, pattern)}'
                 for field, pattern in read_at.items()
                 if field not in fields or str(fields.index(field)) != value(java, pattern)]
    print('\n'.join(failures) or f'{len(FACTS) + len(read_at)} shared facts agree')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
