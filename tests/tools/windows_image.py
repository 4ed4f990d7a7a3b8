"""Windows program images for the packager's tests, read independently of
qov-pack: icon files and stand-in launcher images to feed it, the layout of
the image it writes (headers, sections, checksum), and the resources it
carries as icoutils' wrestool reads them: the version resource and the
application manifest."""
import struct
import subprocess
import zlib
from xml.etree import ElementTree


def png(size):
    """A PNG image of size x size opaque pixels."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + bytes([size % 256, 40, 200, 255]) * size for _ in range(size))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def bitmap(size):
    """A 32-bit icon bitmap of size x size: header, colours, AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + bytes([size % 256, 80, 160, 255]) * (size * size) + b'\0' * ((size + 31) // 32 * 4 * size)


def ico(images):
    """An .ico file of (size, data) images."""
    directory, data = b'', b''
    offset = 6 + 16 * len(images)
    for size, image in images:
        directory += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return struct.pack('<HHH', 0, 1, len(images)) + directory + data


def icon_images(data):
    """The (width, height, image bytes) of every image of an .ico file."""
    count = struct.unpack_from('<H', data, 4)[0]
    images = []
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        images.append((width, height, data[offset:offset + size]))
    return images


def archive_start(data):
    """Where the archive appended to an executable begins: the image ends there."""
    end = data.rindex(b'PK\x05\x06')
    directory_size, directory_offset = struct.unpack_from('<II', data, end + 12)
    return end - directory_size - directory_offset


def checksum(image, field):
    """The header checksum: 16-bit sums with carries folded, the field as 0, plus the length."""
    data = bytearray(image)
    data[field:field + 4] = bytes(4)
    if len(data) % 2:
        data.append(0)
    total = 0
    for (word,) in struct.iter_unpack('<H', data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(image)


def check_layout(test, image):
    """Checks what the loader and readers rely on: sections in address order
    without gaps, aligned, their data inside the file; SizeOfImage, the
    resource directory inside a section; the checksum when there is one.
    Returns the sections as (name, address, virtual size, raw offset, raw size)."""
    pe = struct.unpack_from('<I', image, 0x3C)[0]
    test.assertEqual(image[pe:pe + 4], b'PE\0\0')
    count, symbols = struct.unpack_from('<H', image, pe + 6)[0], struct.unpack_from('<I', image, pe + 12)[0]
    optional_size = struct.unpack_from('<H', image, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from('<H', image, optional)[0]
    section_alignment, file_alignment = struct.unpack_from('<II', image, optional + 32)
    size_of_image, size_of_headers, stored_checksum = struct.unpack_from('<III', image, optional + 56)
    directories = optional + (96 if magic == 0x10B else 112)
    sections = []
    for i in range(count):
        name, virtual_size, address, raw_size, raw_offset = struct.unpack_from('<8sIIII', image, optional + optional_size + 40 * i)
        sections.append((name.rstrip(b'\0').decode(), address, virtual_size, raw_offset, raw_size))
    expected_address = None
    for name, address, virtual_size, raw_offset, raw_size in sections:
        test.assertEqual(address % section_alignment, 0, name)
        test.assertEqual(raw_offset % file_alignment, 0, name)
        test.assertLessEqual(raw_offset + raw_size, len(image), name)
        if expected_address is not None:
            test.assertEqual(address, expected_address, f'{name} follows the previous section')
        expected_address = address + -(-max(virtual_size, raw_size) // section_alignment) * section_alignment
    test.assertEqual(size_of_image, expected_address)
    test.assertLessEqual(optional + optional_size + 40 * count, size_of_headers)
    if symbols:
        test.assertGreaterEqual(symbols, max(offset + size for _, _, _, offset, size in sections))
    resources, resources_size = struct.unpack_from('<II', image, directories + 16)
    test.assertTrue(any(a <= resources and resources + resources_size <= a + v for _, a, v, _, _ in sections))
    if stored_checksum:
        test.assertEqual(stored_checksum, checksum(image, optional + 64))
    return sections


def version_strings(resource):
    """The texts and the numeric versions of a version resource, walked block
    by block: (dict of key: text, (file version), (product version))."""
    def block(at):
        length, value_length, kind = struct.unpack_from('<HHH', resource, at)
        key_end = at + 6
        while resource[key_end:key_end + 2] != b'\0\0':
            key_end += 2
        key = resource[at + 6:key_end].decode('utf-16-le')
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        children, child = [], (value_at + value_size + 3) & ~3
        while child < at + length:
            children.append(child)
            child = (child + struct.unpack_from('<H', resource, child)[0] + 3) & ~3
        return key, resource[value_at:value_at + value_size], children

    key, fixed, children = block(0)
    assert key == 'VS_VERSION_INFO' and struct.unpack_from('<I', fixed)[0] == 0xFEEF04BD
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from('<IIII', fixed, 8)
    split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    texts = {}
    for child in children:
        name, _, tables = block(child)
        if name == 'StringFileInfo':
            for table in tables:
                for string in block(table)[2]:
                    key, value, _ = block(string)
                    texts[key] = value.decode('utf-16-le').rstrip('\0')
    return texts, split(file_ms, file_ls), split(product_ms, product_ls)


def small_image(pe32_plus, marker):
    """A stand-in launcher image, as small as a program image can be: headers
    with room for more sections, one code section holding marker, no
    resources; PE32+ for x64, else PE32 for x86."""
    pe, optional_size = 0x80, 240 if pe32_plus else 224
    raw_size = -(-len(marker) // 0x200) * 0x200
    image = bytearray(0x400 + raw_size)
    image[0:2] = b'MZ'
    struct.pack_into('<I', image, 0x3C, pe)
    image[pe:pe + 4] = b'PE\0\0'
    struct.pack_into('<HHIIIHH', image, pe + 4, 0x8664 if pe32_plus else 0x14C, 1, 0, 0, 0, optional_size, 0x0102)
    optional = pe + 24
    struct.pack_into('<H', image, optional, 0x20B if pe32_plus else 0x10B)
    struct.pack_into('<II', image, optional + 32, 0x1000, 0x200)  # section and file alignment
    struct.pack_into('<II', image, optional + 56, 0x1000 + -(-raw_size // 0x1000) * 0x1000, 0x400)
    struct.pack_into('<H', image, optional + 68, 3)  # console
    struct.pack_into('<I', image, optional + optional_size - 132, 16)  # data directory entries
    struct.pack_into('<8sIIII12xI', image, optional + optional_size, b'.text', raw_size, 0x1000, raw_size, 0x400,
                     0x60000020)
    image[0x400:0x400 + len(marker)] = marker
    return bytes(image)


def resources(path, *selection):
    """wrestool's listing: (type, name, language) of each resource."""
    lines = subprocess.run(['wrestool', '-l', *selection, str(path)], capture_output=True, check=True,
                           text=True).stdout.splitlines()
    return [tuple(int(field.split('=')[1]) for field in line.split()[:3]) for line in lines]


def manifest_text(path):
    """The application manifest a program carries, as wrestool extracts it."""
    return subprocess.run(['wrestool', '-x', '--raw', '--type=24', '--name=1', str(path)], capture_output=True,
                          check=True).stdout


NAMESPACES = {'v1': 'urn:schemas-microsoft-com:asm.v1', 'v3': 'urn:schemas-microsoft-com:asm.v3',
              'compatibility': 'urn:schemas-microsoft-com:compatibility.v1',
              'settings': 'http://schemas.microsoft.com/SMI/2019/WindowsSettings'}
WINDOWS_7_TO_11 = ['{35138b9a-5d96-4fbd-8e2d-a2440225f93a}', '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}',
                   '{1f676c76-80e1-4239-95bb-83d0f6d0da78}', '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}']
COMMON_CONTROLS = {'type': 'win32', 'name': 'Microsoft.Windows.Common-Controls', 'version': '6.0.0.0',
                   'processorArchitecture': '*', 'publicKeyToken': '6595b64144ccf1df', 'language': '*'}


def manifest_settings(text):
    """What a manifest says, each element found in the namespace Windows reads
    it in: (execution level and uiAccess, supported systems, the assemblies it
    depends on, the active code page or None)."""
    root = ElementTree.fromstring(text)
    assert (root.tag, root.get('manifestVersion')) == ('{urn:schemas-microsoft-com:asm.v1}assembly', '1.0')
    levels = root.findall('v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel', NAMESPACES)
    systems = root.findall('compatibility:compatibility/compatibility:application/compatibility:supportedOS',
                           NAMESPACES)
    dependencies = root.findall('v1:dependency/v1:dependentAssembly/v1:assemblyIdentity', NAMESPACES)
    code_pages = root.findall('v3:application/v3:windowsSettings/settings:activeCodePage', NAMESPACES)
    assert len(levels) == 1 and len(code_pages) <= 1
    return ((levels[0].get('level'), levels[0].get('uiAccess')), [s.get('Id') for s in systems],
            [d.attrib for d in dependencies], code_pages[0].text if code_pages else None)
