package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Enumeration;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipInputStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

class ZipWriterTest {
  private static final byte[] PREFIX = "launcher image".getBytes(StandardCharsets.US_ASCII);
  private static final byte[] TEXT = "hello hello hello hello hello\n".getBytes(StandardCharsets.US_ASCII);

  @TempDir Path folder;

  private byte[] archive(String comment) throws IOException {
    final String path = folder.resolve("out").toString();
    try (OutputFile out = new OutputFile(path)) {
      out.write(PREFIX);
      final ZipWriter zip = new ZipWriter(out);
      zip.add("a/stored.txt", TEXT, ZipFormat.METHOD_STORED);
      zip.add("a/deflated.txt", TEXT, ZipFormat.METHOD_DEFLATED);
      zip.add("empty", new byte[0], ZipFormat.METHOD_DEFLATED);
      zip.finish(comment);
      out.commit();
    }
    return Files.readAllBytes(folder.resolve("out"));
  }

  @Test
  void entriesReadBackBehindTheImageWithOffsetsFromTheArchiveStart() throws IOException {
    final byte[] bytes = archive("mainclass a.B\r\n");
    final ZipReader reader = new ZipReader(bytes);
    assertEquals(3, reader.entryCount());
    assertEquals("a/deflated.txt", reader.entryName(1));
    assertArrayEquals(TEXT, reader.readEntry(0));
    assertArrayEquals(TEXT, reader.readEntry(1));
    assertEquals(0, reader.readEntry(2).length);
    assertEquals("mainclass a.B\r\n", reader.comment());
    // The first local header sits right behind the image, at archive offset 0.
    assertEquals(ZipFormat.LOCAL_HEADER_SIGNATURE, LittleEndian.readU32(bytes, PREFIX.length));
    assertEquals(0, LittleEndian.readU32(bytes, indexOfCentral(bytes) + 42));
  }

  @Test
  void javaReadsTheEntriesWithTheFixedTimestamp() throws IOException {
    final byte[] bytes = archive("");
    final byte[] archive = java.util.Arrays.copyOfRange(bytes, PREFIX.length, bytes.length);
    try (ZipInputStream in = new ZipInputStream(new ByteArrayInputStream(archive))) {
      ZipEntry entry;
      int count = 0;
      while ((entry = in.getNextEntry()) != null) {
        assertEquals(1980, entry.getLastModifiedTime().toInstant().atZone(java.time.ZoneId.systemDefault()).getYear());
        assertArrayEquals(entry.getName().equals("empty") ? new byte[0] : TEXT, readAll(in));
        ++count;
      }
      assertEquals(3, count);
    }
  }

  // ZIP64 from 65,535 entries on, as Java's own writer does, and only then.
  // Java reads the whole file, image in front included, only if the locator
  // names the ZIP64 record's position in the file.
  @ParameterizedTest
  @ValueSource(ints = {65534, 65535, 70000})
  void manyEntriesReadBackBehindTheImage(int count) throws IOException {
    final Path path = folder.resolve("many");
    try (OutputFile out = new OutputFile(path.toString())) {
      out.write(PREFIX);
      final ZipWriter zip = new ZipWriter(out);
      for (int i = 0; i < count; ++i) zip.add("e" + i, ByteText.bytes("e" + i), ZipFormat.METHOD_STORED);
      zip.finish("");
      out.commit();
    }
    final byte[] bytes = Files.readAllBytes(path);
    final int end = bytes.length - ZipFormat.END_RECORD_SIZE;
    assertEquals(Math.min(count, ZipFormat.MARKER_16), LittleEndian.readU16(bytes, end + 10));
    // The directory ends at the end record, or at the ZIP64 records in front of it.
    final int zip64Records =
        count > ZipFormat.MAX_ENTRIES ? ZipFormat.ZIP64_END_RECORD_SIZE + ZipFormat.ZIP64_LOCATOR_SIZE : 0;
    assertEquals(end - zip64Records,
                 PREFIX.length + LittleEndian.readU32(bytes, end + 16) + LittleEndian.readU32(bytes, end + 12));

    final ZipReader reader = new ZipReader(bytes);
    assertEquals(count, reader.entryCount());
    for (int i = 0; i < count; ++i) {
      assertEquals("e" + i, reader.entryName(i));
      assertArrayEquals(ByteText.bytes("e" + i), reader.readEntry(i));
    }
    try (ZipFile java = new ZipFile(path.toFile())) {
      assertEquals(count, java.size());
      final Enumeration<? extends ZipEntry> entries = java.entries();
      for (int i = 0; i < count; ++i) {
        final ZipEntry entry = entries.nextElement();
        assertEquals("e" + i, entry.getName());
        try (InputStream in = java.getInputStream(entry)) {
          assertArrayEquals(ByteText.bytes("e" + i), readAll(in));
        }
      }
    }
  }

  @Test
  void aFailedRunLeavesNoFile() {
    final String path = folder.resolve("out").toString();
    try (OutputFile out = new OutputFile(path)) {
      out.write(PREFIX);
    }
    assertFalse(new File(path).exists());
    assertFalse(new File(path + ".part").exists());
  }

  @Test
  void damagedArchivesAreRefusedAsTheLauncherRefusesThem() throws IOException {
    final byte[] bytes = archive("");
    final byte[] trailing = java.util.Arrays.copyOf(bytes, bytes.length + 1);
    assertEquals("bytes that are no part of it follow the archive's comment",
                 assertThrows(ZipReadError.class, () -> new ZipReader(trailing)).getMessage());
    final byte[] badCrc = bytes.clone();
    badCrc[PREFIX.length + ZipFormat.LOCAL_HEADER_SIZE + "a/stored.txt".length()] ^= 1;
    assertEquals("entry \"a/stored.txt\" does not match its CRC-32",
                 assertThrows(ZipReadError.class, () -> new ZipReader(badCrc).readEntry(0)).getMessage());
    assertEquals("not a ZIP archive: no end record",
                 assertThrows(ZipReadError.class, () -> new ZipReader(PREFIX)).getMessage());
  }

  private static byte[] readAll(InputStream in) throws IOException {
    final java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
    final byte[] buffer = new byte[256];
    for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
    return out.toByteArray();
  }

  private static int indexOfCentral(byte[] bytes) {
    for (int i = 0; i + 4 <= bytes.length; ++i) {
      if (LittleEndian.readU32(bytes, i) == ZipFormat.CENTRAL_HEADER_SIGNATURE) return i;
    }
    return -1;
  }
}
