package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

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

  private static byte[] readAll(ZipInputStream in) throws IOException {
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
