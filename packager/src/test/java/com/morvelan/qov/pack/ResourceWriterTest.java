package com.morvelan.qov.pack;

import static com.morvelan.qov.pack.LittleEndian.readU32;
import static com.morvelan.qov.pack.LittleEndian.writeU16;
import static com.morvelan.qov.pack.LittleEndian.writeU32;
import static java.nio.charset.StandardCharsets.ISO_8859_1;
import static java.nio.charset.StandardCharsets.UTF_8;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.AbstractMap.SimpleImmutableEntry;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.SortedMap;
import java.util.TreeMap;
import org.junit.jupiter.api.Test;

class ResourceWriterTest {
  // Where the small image keeps what the tests change.
  private static final int PE = 0x80;
  private static final int OPTIONAL = PE + 24;
  private static final int DIRECTORIES = OPTIONAL + 112;
  private static final int SECTIONS = OPTIONAL + 240;
  private static final int RESOURCES = 0x600;  // file offset of .rsrc; its address is 0x2000
  private static final int SYMBOLS = 0x800;
  private static final byte[] STRINGS = {1, 0, 'A', 0, 2, 0, 'B', 0, 'C', 0};

  // A PE32+ image laid out as MinGW lays one out: headers, a code section, a
  // resource section holding one string table block in US English, and a
  // symbol table behind the sections' data.
  private static byte[] smallImage() {
    final byte[] p = new byte[SYMBOLS + 18];
    p[0] = 'M';
    p[1] = 'Z';
    writeU32(p, 0x3C, PE);
    System.arraycopy("PE\0\0".getBytes(ISO_8859_1), 0, p, PE, 4);
    writeU16(p, PE + 4, 0x8664);
    writeU16(p, PE + 6, 2);
    writeU32(p, PE + 12, SYMBOLS);
    writeU32(p, PE + 16, 1);
    writeU16(p, PE + 20, 240);
    writeU16(p, OPTIONAL, 0x20B);
    writeU32(p, OPTIONAL + 8, 0x400);  // SizeOfInitializedData
    writeU32(p, OPTIONAL + 32, 0x1000);  // SectionAlignment
    writeU32(p, OPTIONAL + 36, 0x200);  // FileAlignment
    writeU32(p, OPTIONAL + 56, 0x3000);  // SizeOfImage
    writeU32(p, OPTIONAL + 60, 0x400);  // SizeOfHeaders
    writeU32(p, OPTIONAL + 108, 16);
    writeU32(p, DIRECTORIES + 2 * 8, 0x2000);
    writeU32(p, DIRECTORIES + 2 * 8 + 4, 0x58 + STRINGS.length);
    final String[] names = {".text", ".rsrc"};
    final long[][] sections = {{0x1000, 0x400, 0x60000020L}, {0x2000, RESOURCES, 0xC0000040L}};
    for (int i = 0; i < 2; i++) {
      final int h = SECTIONS + 40 * i;
      System.arraycopy(names[i].getBytes(ISO_8859_1), 0, p, h, names[i].length());
      writeU32(p, h + 8, 0x100);
      writeU32(p, h + 12, sections[i][0]);
      writeU32(p, h + 16, 0x200);
      writeU32(p, h + 20, sections[i][1]);
      writeU32(p, h + 36, sections[i][2]);
    }
    // Root (type 6), name 1 and language 1033 tables, the data entry, the data.
    final long[][] entries = {{6, 0x80000018L}, {1, 0x80000030L}, {1033, 0x48}};
    for (int level = 0; level < 3; level++) {
      writeU16(p, RESOURCES + 0x18 * level + 14, 1);
      writeU32(p, RESOURCES + 0x18 * level + 16, entries[level][0]);
      writeU32(p, RESOURCES + 0x18 * level + 20, entries[level][1]);
    }
    writeU32(p, RESOURCES + 0x48, 0x2058);
    writeU32(p, RESOURCES + 0x4C, STRINGS.length);
    System.arraycopy(STRINGS, 0, p, RESOURCES + 0x58, STRINGS.length);
    System.arraycopy("symbols and names\0".getBytes(ISO_8859_1), 0, p, SYMBOLS, 18);
    writeU32(p, OPTIONAL + 64, PeImage.checksum(p, OPTIONAL + 64));
    return p;
  }

  private static List<IconFile.IconImage> twoImages() {
    final byte[] bitmap = new byte[40 + 16 * 16 * 4 + 64];
    writeU32(bitmap, 0, 40);
    final byte[] png = {(byte) 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
    return Arrays.asList(new IconFile.IconImage(16, 16, 0, 1, 32, bitmap), new IconFile.IconImage(0, 0, 0, 1, 32, png));
  }

  private static byte[] addTo(byte[] image, String manifest) {
    final List<Map.Entry<String, String>> texts =
        Collections.singletonList(new SimpleImmutableEntry<>("FileVersion", "1.2.3"));
    return ResourceWriter.addResources(image, "image", twoImages(), texts, manifest);
  }

  private static String cString(byte[] bytes, int offset) {
    int end = offset;
    while (bytes[end] != 0) end++;
    return new String(bytes, offset, end - offset, ISO_8859_1);
  }

  @Test
  void addsAnIconAndVersionBesideTheStringTable() {
    final byte[] original = smallImage();
    final byte[] added = addTo(original, "<assembly/>");
    final PeImage image = new PeImage(added, "result");

    assertEquals(0x3000, image.directoryAddress(PeImage.RESOURCE_DIRECTORY));
    assertEquals(0x4000, readU32(added, OPTIONAL + 56), "SizeOfImage");
    assertEquals(0x400 + readU32(added, SECTIONS + 80 + 16), readU32(added, OPTIONAL + 8),
        "SizeOfInitializedData counts the new section's file data");
    assertEquals(PeImage.checksum(added, OPTIONAL + 64), readU32(added, OPTIONAL + 64));
    assertEquals(".rsrc0", cString(added, SECTIONS + 40));
    assertEquals(".rsrc", cString(added, SECTIONS + 80));
    assertEquals(SYMBOLS, readU32(added, SECTIONS + 80 + 20), "the new data follows the sections'");
    final int symbols = (int) readU32(added, PE + 12);
    assertEquals(symbols + 18, added.length);
    assertArrayEquals(Arrays.copyOfRange(original, SYMBOLS, SYMBOLS + 18),
        Arrays.copyOfRange(added, symbols, symbols + 18), "the symbol table moved whole");
    assertArrayEquals(Arrays.copyOfRange(original, 0x400, SYMBOLS), Arrays.copyOfRange(added, 0x400, SYMBOLS),
        "the sections' data stays where it was");

    final SortedMap<ResourceTree.Key, SortedMap<ResourceTree.Key, SortedMap<ResourceTree.Key, ResourceTree.Data>>>
        types = ResourceTree.read(image).types();
    assertEquals(5, types.size());
    final ResourceTree.Data strings =
        types.get(ResourceTree.id(6)).get(ResourceTree.id(1)).get(ResourceTree.id(1033));
    assertArrayEquals(STRINGS, strings.bytes);
    assertEquals(2, types.get(ResourceTree.id(ResourceTree.ICON)).size());
    assertEquals(1, types.get(ResourceTree.id(ResourceTree.GROUP_ICON)).size());
    assertEquals(1, types.get(ResourceTree.id(ResourceTree.VERSION)).size());
    assertArrayEquals(added, addTo(original, "<assembly/>"), "the same inputs give the same bytes");
  }

  // A launcher that carries a manifest of its own (one for the process, one
  // for a library loaded by name, in two languages) keeps only the packager's.
  @Test
  void replacesTheImagesManifest() {
    final byte[] first = addTo(smallImage(), "<assembly>first</assembly>");
    final ResourceTree tree = ResourceTree.read(new PeImage(first, "first"));
    final SortedMap<ResourceTree.Key, SortedMap<ResourceTree.Key, ResourceTree.Data>> own = new TreeMap<>();
    own.put(ResourceTree.id(1), language(ResourceTree.LANGUAGE_NEUTRAL, "old"));
    own.put(ResourceTree.id(2), language(ResourceTree.ENGLISH_US, "dll"));
    tree.replaceType(ResourceTree.MANIFEST, own);
    // The image as a linker would give it: the resources with both manifests in place.
    final PeImage withOwn = new PeImage(first, "launcher");
    withOwn.appendSection(".rsrc", tree.layOut(withOwn.nextSectionAddress()), PeImage.RESOURCE_DIRECTORY);

    final byte[] second = addTo(withOwn.bytes(), "<assembly>second</assembly>");
    final SortedMap<ResourceTree.Key, SortedMap<ResourceTree.Key, ResourceTree.Data>> manifests =
        ResourceTree.read(new PeImage(second, "second")).types().get(ResourceTree.id(ResourceTree.MANIFEST));
    assertEquals(Collections.singleton(ResourceTree.id(1)), manifests.keySet());
    final SortedMap<ResourceTree.Key, ResourceTree.Data> languages = manifests.get(ResourceTree.id(1));
    assertEquals(Collections.singleton(ResourceTree.id(ResourceTree.ENGLISH_US)), languages.keySet());
    assertEquals("<assembly>second</assembly>", new String(languages.get(languages.firstKey()).bytes, UTF_8));
  }

  private static SortedMap<ResourceTree.Key, ResourceTree.Data> language(long language, String text) {
    final SortedMap<ResourceTree.Key, ResourceTree.Data> languages = new TreeMap<>();
    languages.put(ResourceTree.id(language), new ResourceTree.Data(text.getBytes(UTF_8), 0));
    return languages;
  }

  // Named entries, and data with a code page, come back from a layout as they went in.
  @Test
  void laysOutNamesAndCodePagesAsTheyAreRead() {
    final SortedMap<ResourceTree.Key, SortedMap<ResourceTree.Key, ResourceTree.Data>> names = new TreeMap<>();
    final SortedMap<ResourceTree.Key, ResourceTree.Data> languages = new TreeMap<>();
    languages.put(ResourceTree.Key.name("DE"), new ResourceTree.Data(new byte[] {1, 2, 3}, 1252));
    languages.put(ResourceTree.id(7), new ResourceTree.Data(new byte[0], 0));
    names.put(ResourceTree.Key.name("B\u00E4R"), languages);
    names.put(ResourceTree.Key.name("A"), language(ResourceTree.ENGLISH_US, "a"));
    names.put(ResourceTree.id(9), language(ResourceTree.ENGLISH_US, "nine"));
    final PeImage image = new PeImage(smallImage(), "image");
    final ResourceTree tree = ResourceTree.read(image);
    tree.replaceType(10, names);
    image.appendSection(".rsrc", tree.layOut(image.nextSectionAddress()), PeImage.RESOURCE_DIRECTORY);

    final ResourceTree read = ResourceTree.read(new PeImage(image.bytes(), "result"));
    assertEquals(tree.types().keySet(), read.types().keySet());
    final SortedMap<ResourceTree.Key, SortedMap<ResourceTree.Key, ResourceTree.Data>> readNames =
        read.types().get(ResourceTree.id(10));
    assertEquals(names.keySet(), readNames.keySet());
    final ResourceTree.Data german = readNames.get(ResourceTree.Key.name("B\u00E4R")).get(ResourceTree.Key.name("DE"));
    assertArrayEquals(new byte[] {1, 2, 3}, german.bytes);
    assertEquals(1252, german.codePage);
    assertEquals(0, readNames.get(ResourceTree.Key.name("B\u00E4R")).get(ResourceTree.id(7)).bytes.length);
    assertArrayEquals("nine".getBytes(UTF_8),
        readNames.get(ResourceTree.id(9)).get(ResourceTree.id(ResourceTree.ENGLISH_US)).bytes);
  }

  // Every way the image can mislead the reader ends in an error naming it,
  // never in a read outside the file (an exception other than PackError).
  @Test
  void refusesDamagedImages() {
    final Object[][] cases = {
      // what is damaged, where, the value written there, the message
      {"no MZ", 0, 0L, "image is not a usable Windows program image: no MZ header"},
      {"PE header beyond the file", 0x3C, 0x7FFFFFF0L, "image is not a usable Windows program image: no PE header"},
      {"unknown optional header", OPTIONAL, 0x30BL,
          "image is not a usable Windows program image: unknown optional header"},
      {"data directory beyond the optional header", OPTIONAL + 108, 17L,
          "image is not a usable Windows program image: the data directory exceeds the optional header"},
      {"file alignment not a power of two", OPTIONAL + 36, 0x300L,
          "image is not a usable Windows program image: bad alignment"},
      {"headers beyond the file", OPTIONAL + 60, 0x10000L,
          "image is not a usable Windows program image: SizeOfHeaders exceeds the file"},
      {"section table beyond the headers", OPTIONAL + 60, SECTIONS + 40L,
          "image is not a usable Windows program image: the section table exceeds the headers"},
      {"section data beyond the file", SECTIONS + 20, 0x7FFF0000L,
          "image is not a usable Windows program image: a section's data lies outside the file"},
      {"no room for another section header", OPTIONAL + 60, SECTIONS + 80L,
          "image has no room in its headers for another section"},
      {"signed", DIRECTORIES + 4 * 8, 0x1000L, "image is signed; resources can only be added before signing"},
      {"resources outside the sections", DIRECTORIES + 2 * 8, 0x2F00L,
          "image: data at address 0x2F00 lies outside the sections' file data"},
      {"table offset beyond the directory", RESOURCES + 20, 0x80000F00L,
          "image has a damaged resource directory: an offset beyond its end"},
      {"a table reached twice", RESOURCES + 0x18 + 20, 0x80000000L,
          "image has a damaged resource directory: a table or entry reached twice"},
      {"a data entry where a table belongs", RESOURCES + 20, 0x48L,
          "image has a damaged resource directory: a data entry where a table belongs"},
      {"a table where a data entry belongs", RESOURCES + 0x30 + 20, 0x80000018L,
          "image has a damaged resource directory: a table where a data entry belongs"},
      {"a name beyond the directory", RESOURCES + 16, 0x80000FFEL,
          "image has a damaged resource directory: a name beyond its end"},
      {"data outside the sections", RESOURCES + 0x48, 0x5000L,
          "image: data at address 0x5000 lies outside the sections' file data"},
    };
    for (Object[] c : cases) {
      final byte[] image = smallImage();
      writeU32(image, (Integer) c[1], (Long) c[2]);
      final PackError error = assertThrows(PackError.class, () -> addTo(image, "<assembly/>"), (String) c[0]);
      assertEquals(c[3], error.getMessage(), (String) c[0]);
    }
    final byte[] image = smallImage();
    for (int size = 0; size < SYMBOLS; size++) {
      final byte[] cut = Arrays.copyOf(image, size);
      assertThrows(PackError.class,
          () -> ResourceWriter.addResources(cut, "image", twoImages(), Collections.emptyList(), "<assembly/>"),
          "cut at " + size);
    }
  }
}
