#!/usr/bin/env python3
"""Checks the compiled support classes as javap -v shows them: format 46.0, no
debug or post-46 attributes, and the members and flags (and a few bodies)
that the launcher, the natives and the runtime rely on.
Usage: check_support_classes.py JAVAP CLASS-DIR 'NAME;NAME...'"""
import re
import subprocess
import sys
from pathlib import Path

NATIVE_STATIC = 0x108
PUBLIC, PROTECTED = 0x1, 0x4
VARARGS = 0x80
URL_CONNECTION = ('openConnection', '(Ljava/net/URL;)Ljava/net/URLConnection;')
PARSE_URL = ('parseURL', '(Ljava/net/URL;Ljava/lang/String;II)V')

# name: (class flags, superclass, {(member, descriptor): (flags, [code] or None)}). Only what the
# launcher, the natives and the runtime rely on; private helpers may come and go.
CLASSES = {
    'com/morvelan/qov/ToluvanClassLoader': (0x21, 'java/net/URLClassLoader', {
        ('<init>', '()V'): (PUBLIC, None),
        # As the system class loader; marked varargs so that runtimes from 18 on call it natively.
        ('<init>', '(Ljava/lang/ClassLoader;)V'): (PUBLIC | VARARGS, None),
        ('findClass', '(Ljava/lang/String;)Ljava/lang/Class;'): (PROTECTED, None),
        ('findResource', '(Ljava/lang/String;)Ljava/net/URL;'): (PUBLIC, None),
        ('findResources', '(Ljava/lang/String;)Ljava/util/Enumeration;'): (PUBLIC, None),
        ('getURLs', '()[Ljava/net/URL;'): (PUBLIC, None),
        ('locate', '(Ljava/lang/String;Z)J'): (NATIVE_STATIC, None),
        ('locateAll', '(Ljava/lang/String;)[J'): (NATIVE_STATIC, None),
        ('read', '(J)[B'): (NATIVE_STATIC, None),
        ('size', '(J)J'): (NATIVE_STATIC, None),
        ('pathOf', '(J)Ljava/lang/String;'): (NATIVE_STATIC, None),
        ('manifestBytes', '(I)[B'): (NATIVE_STATIC, None),
        ('archiveNumber', '(Ljava/lang/String;)I'): (NATIVE_STATIC, None),
        ('archiveCount', '()I'): (NATIVE_STATIC, None),
        ('archivePath', '(I)Ljava/lang/String;'): (NATIVE_STATIC, None),
        ('entriesOf', '(I)[J'): (NATIVE_STATIC, None),
        ('factsOf', '(J)[J'): (NATIVE_STATIC, None),
        ('extraOf', '(J)[B'): (NATIVE_STATIC, None),
        ('readAt', '(JJ[BII)I'): (NATIVE_STATIC, None),
        ('topArchiveNames', '()[Ljava/lang/String;'): (NATIVE_STATIC, None),
        ('jarFiles', '()[Ljava/lang/String;'): (NATIVE_STATIC, None),
        ('publishClassPath', '()V'): (0x2, None),  # the launcher calls it
        ('<clinit>', '()V'): (0x8, None),
    }),
    # The runtime makes both handlers by name, through a public constructor.
    'com/morvelan/qov/Handler': (0x21, 'java/net/URLStreamHandler', {
        ('<init>', '()V'): (PUBLIC, ['aload_0', 'invokespecial Method java/net/URLStreamHandler."<init>":()V',
                                     'return']),
        URL_CONNECTION: (PROTECTED, None),
        PARSE_URL: (PROTECTED, None),
    }),
    'com/morvelan/qov/JarHandler': (0x21, 'java/net/URLStreamHandler', {
        ('<init>', '()V'): (PUBLIC, None),
        URL_CONNECTION: (PROTECTED, None),
        PARSE_URL: (PROTECTED, None),
    }),
    'com/morvelan/jar/Handler': (0x21, 'com/morvelan/qov/JarHandler', {
        ('<init>', '()V'): (PUBLIC, None),
    }),
    'com/morvelan/qov/NestedJarConnection': (0x30, 'java/net/JarURLConnection', {
        ('getJarFile', '()Ljava/util/jar/JarFile;'): (PUBLIC, None),
        ('getJarEntry', '()Ljava/util/jar/JarEntry;'): (PUBLIC, None),
        ('getEntryName', '()Ljava/lang/String;'): (PUBLIC, None),
        ('getJarFileURL', '()Ljava/net/URL;'): (PUBLIC, None),
        ('getInputStream', '()Ljava/io/InputStream;'): (PUBLIC, None),
        ('getLastModified', '()J'): (PUBLIC, None),
    }),
    'com/morvelan/qov/NestedHandler': (0x21, 'java/net/URLStreamHandler', {
        ('<init>', '()V'): (PUBLIC, None),
        URL_CONNECTION: (PROTECTED, None),
    }),
    'com/morvelan/nested/Handler': (0x21, 'com/morvelan/qov/NestedHandler', {
        ('<init>', '()V'): (PUBLIC, None),
    }),
    # The runtime lists the provider as a service: a public class it makes through a public constructor.
    'com/morvelan/qov/NestedFileSystemProvider': (0x31, 'java/nio/file/spi/FileSystemProvider', {
        ('<init>', '()V'): (PUBLIC, None),
        ('getScheme', '()Ljava/lang/String;'): (PUBLIC, None),
    }),
    'com/morvelan/qov/NestedFileSystem': (0x30, 'java/nio/file/FileSystem', {}),
    'com/morvelan/qov/NestedPath': (0x30, 'java/lang/Object', {}),
    'com/morvelan/qov/NestedArchiveConnection': (0x30, 'java/net/URLConnection', {}),
    'com/morvelan/qov/NestedArchiveChannel': (0x30, 'java/lang/Object', {}),
    'com/morvelan/qov/NestedArchiveAttributes': (0x30, 'java/lang/Object', {}),
    'com/morvelan/qov/NestedJarFile': (0x30, 'java/util/jar/JarFile', {
        ('getName', '()Ljava/lang/String;'): (PUBLIC, None),
        ('getEntry', '(Ljava/lang/String;)Ljava/util/zip/ZipEntry;'): (PUBLIC, None),
        ('getJarEntry', '(Ljava/lang/String;)Ljava/util/jar/JarEntry;'): (PUBLIC, None),
        ('entries', '()Ljava/util/Enumeration;'): (PUBLIC, None),
        ('stream', '()Ljava/util/stream/Stream;'): (PUBLIC, None),
        ('size', '()I'): (PUBLIC, None),
        ('getInputStream', '(Ljava/util/zip/ZipEntry;)Ljava/io/InputStream;'): (0x21, None),
        ('getManifest', '()Ljava/util/jar/Manifest;'): (0x21, None),
        ('close', '()V'): (PUBLIC, None),
    }),
}
# The interfaces a class implements, where it implements any.
INTERFACES = {'com/morvelan/qov/NestedPath': 'java/nio/file/Path',
              'com/morvelan/qov/NestedArchiveChannel': 'java/nio/channels/SeekableByteChannel',
              'com/morvelan/qov/NestedArchiveAttributes': 'java/nio/file/attribute/BasicFileAttributes,'
                                                         'java/nio/file/attribute/BasicFileAttributeView'}
FORBIDDEN = ['SourceFile', 'LineNumberTable', 'LocalVariableTable', 'StackMapTable', 'EnclosingMethod',
             'Signature', 'NestHost', 'NestMembers', 'Deprecated', 'RuntimeVisible']

failures = []


def expect(what, actual, expected):
    if actual != expected:
        failures.append(f'{what}:\n  expected {expected!r}\n  actual   {actual!r}')


def member_name(declaration):
    if declaration == 'static {};':
        return '<clinit>'
    if '(' in declaration:
        name = declaration[:declaration.index('(')].split()[-1]
        return '<init>' if '.' in name else name
    return declaration.rstrip(';').split()[-1]


def instruction(line):
    # "12: invokevirtual #19  // Method a/B.c:()V" -> "invokevirtual Method a/B.c:()V"
    code, _, comment = line.partition('//')
    parts = code.split()
    operand = comment.strip() if comment else ' '.join(p for p in parts[2:] if not p.startswith('#'))
    return (parts[1] + ' ' + operand).strip()


def check(javap, path, name):
    flags, superclass, members = CLASSES[name]
    text = subprocess.run([javap, '-v', '-p', str(path)], check=True, capture_output=True, text=True).stdout
    expect(f'{name} version', re.findall(r'(?:minor|major) version: (\d+)', text), ['0', '46'])
    expect(f'{name} flags', re.search(r'^  flags: \((0x\w+)\)', text, re.M).group(1), f'0x{flags:04x}')
    expect(f'{name} superclass', re.search(r'super_class: #\d+\s+// (\S+)', text).group(1), superclass)
    interfaces = INTERFACES.get(name, '')
    expect(f'{name} interfaces', re.search(r'interfaces: (\d+)', text).group(1),
           str(len(interfaces.split(',')) if interfaces else 0))
    if interfaces:
        declared = re.search(r'^\S.* implements (.+?)(?: \{)?$', text, re.M)
        expect(f'{name} implements', declared and declared.group(1).replace('.', '/'), interfaces)
    for word in FORBIDDEN:
        if word in text:
            failures.append(f'{name} has {word}')

    body = text[text.index('\n{\n') + 3:].partition('\n}\n')[0]
    actual = {}
    for block in body.strip('\n').split('\n\n'):
        lines = [line.strip() for line in block.split('\n')]
        code = None
        if 'Code:' in lines:
            start = lines.index('Code:') + 2
            end = next((i for i in range(start, len(lines)) if not re.match(r'\d+:', lines[i])), len(lines))
            code = [instruction(line) for line in lines[start:end]]
            lines = lines[:start - 2] + lines[end:]
        descriptor = lines[1].removeprefix('descriptor: ')
        member_flags = int(re.match(r'flags: \((0x\w+)\)', lines[2]).group(1), 16)
        actual[(member_name(lines[0]), descriptor)] = (member_flags, code)
    for member, (member_flags, code) in members.items():
        if member not in actual:
            failures.append(f'{name} lacks {member}')
            continue
        expect(f'{name} {member} flags', actual[member][0], member_flags)
        if code is not None:
            expect(f'{name} {member} code', actual[member][1], code)


javap, directory, names = sys.argv[1], Path(sys.argv[2]), sys.argv[3].split(';')
# Every class compiled is in the build's one list (a package holds no other) and in the table above.
compiled = sorted(str(path.relative_to(directory))[:-len('.class')] for path in directory.rglob('*.class'))
expect('the classes compiled', compiled, sorted(names))
expect('the classes listed', sorted(names), sorted(CLASSES))
for class_name in names:
    check(javap, directory / f'{class_name}.class', class_name)
print('\n'.join(failures) or 'support classes as expected')
sys.exit(1 if failures else 0)
