#!/usr/bin/env python3
"""Checks the compiled support classes as javap -v shows them: format 46.0, no
debug or post-46 attributes, and the members and flags (and a few bodies)
that the launcher, the natives and the runtime rely on.
Usage: check_support_classes.py JAVAP CLASS-DIR"""
import re
import subprocess
import sys
from pathlib import Path

INNER = ['#; // class com/morvelan/qov/Handler$1']  # anonymous: no outer class, no name, flags 0
NATIVE_STATIC = 0x108

# name: (class flags, superclass, {(member, descriptor): (flags, [code] or None)}, InnerClasses or None
# when not checked). Only
# what the launcher, the natives and the runtime rely on; private helpers may come and go.
CLASSES = {
    'ToluvanClassLoader': (0x21, 'java/lang/ClassLoader', {
        ('<init>', '()V'): (0x1, None),
        ('<init>', '(Ljava/lang/ClassLoader;)V'): (0x1, None),  # as the system class loader
        ('findClass', '(Ljava/lang/String;)Ljava/lang/Class;'): (0x4, None),
        ('findResource', '(Ljava/lang/String;)Ljava/net/URL;'): (0x4, None),
        ('findResources', '(Ljava/lang/String;)Ljava/util/Enumeration;'): (0x4, None),
        ('locate', '(Ljava/lang/String;Z)J'): (NATIVE_STATIC, None),
        ('locateAll', '(Ljava/lang/String;)[J'): (NATIVE_STATIC, None),
        ('read', '(J)[B'): (NATIVE_STATIC, None),
        ('size', '(J)J'): (NATIVE_STATIC, None),
        ('pathOf', '(J)Ljava/lang/String;'): (NATIVE_STATIC, None),
        ('manifestBytes', '(I)[B'): (NATIVE_STATIC, None),
        ('<clinit>', '()V'): (0x8, None),
    }, None),
    'Handler': (0x21, 'java/net/URLStreamHandler', {
        ('<init>', '()V'): (0x1, ['aload_0', 'invokespecial Method java/net/URLStreamHandler."<init>":()V', 'return']),
        ('openConnection', '(Ljava/net/URL;)Ljava/net/URLConnection;'): (0x4, [
            'aload_1', 'invokevirtual Method java/net/URL.toString:()Ljava/lang/String;', 'astore_2',
            'new class com/morvelan/qov/Handler$1', 'dup', 'aload_0', 'aload_1', 'aload_2',
            'invokespecial Method com/morvelan/qov/Handler$1."<init>":'
            '(Lcom/morvelan/qov/Handler;Ljava/net/URL;Ljava/lang/String;)V', 'areturn']),
        ('loadResourceData', '(Ljava/lang/String;)[B'): (0x4, None),
        ('parseURL', '(Ljava/net/URL;Ljava/lang/String;II)V'): (0x4, None),
    }, INNER),
    'Handler$1': (0x20, 'java/net/URLConnection', {
        ('val$resource', 'Ljava/lang/String;'): (0x12, None),
        ('this$0', 'Lcom/morvelan/qov/Handler;'): (0x12, None),
        # The superclass constructor first, as every format-46 verifier wants it.
        ('<init>', '(Lcom/morvelan/qov/Handler;Ljava/net/URL;Ljava/lang/String;)V'): (0x0, [
            'aload_0', 'aload_2', 'invokespecial Method java/net/URLConnection."<init>":(Ljava/net/URL;)V',
            'aload_0', 'aload_1', 'putfield Field this$0:Lcom/morvelan/qov/Handler;',
            'aload_0', 'aload_3', 'putfield Field val$resource:Ljava/lang/String;', 'return']),
        ('connect', '()V'): (0x1, None),
        ('getInputStream', '()Ljava/io/InputStream;'): (0x1, None),
        ('getContentLengthLong', '()J'): (0x1, None),
        ('getLastModified', '()J'): (0x1, None),
    }, INNER),
}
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
    flags, superclass, members, inner = CLASSES[name]
    text = subprocess.run([javap, '-v', '-p', str(path)], check=True, capture_output=True, text=True).stdout
    expect(f'{name} version', re.findall(r'(?:minor|major) version: (\d+)', text), ['0', '46'])
    expect(f'{name} flags', re.search(r'^  flags: \((0x\w+)\)', text, re.M).group(1), f'0x{flags:04x}')
    expect(f'{name} superclass', re.search(r'super_class: #\d+\s+// (\S+)', text).group(1), superclass)
    expect(f'{name} interfaces', re.search(r'interfaces: (\d+)', text).group(1), '0')
    for word in FORBIDDEN:
        if word in text:
            failures.append(f'{name} has {word}')

    body, _, tail = text[text.index('\n{\n') + 3:].partition('\n}\n')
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

    inner_lines = tail.partition('InnerClasses:\n')[2].strip('\n').split('\n') if 'InnerClasses:' in tail else None
    if inner_lines is not None:
        inner_lines = [re.sub(r'#\d+;\s+', '#; ', line.strip()) for line in inner_lines]
    if inner is not None:
        expect(f'{name} InnerClasses', inner_lines, inner)


javap, directory = sys.argv[1], Path(sys.argv[2]) / 'com/morvelan/qov'
for class_name in CLASSES:
    check(javap, directory / f'{class_name}.class', class_name)
print('\n'.join(failures) or 'support classes as expected')
sys.exit(1 if failures else 0)
