package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

class ZipReaderTest {
  private static final byte[] PREFIX = "launcher image".getBytes(StandardCharsets.US_ASCII);
  private static final byte[] TEXT = "hello hello hello hello hello\n".getBytes(StandardCharsets.US_ASCII);
  // Where the records at the end of a ZIP64 archive start, counted back from the end.
  private static final int END = ZipFormat.END_RECORD_SIZE;
  private static final int LOCATOR = END + ZipFormat.ZIP64_LOCATOR_SIZE;
  private static final int WIDE = LOCATOR + ZipFormat.ZIP64_END_RECORD_SIZE;

  // The source tree, which holds the tables both readers are held to.
  private static final Path TREE = Paths.get(System.getProperty("user.dir")).getParent();

  @TempDir Path folder;

  // Java's own writer turns to ZIP64 from 65,535 entries on.
  @ParameterizedTest
  @ValueSource(ints = {65534, 65535, 70000})
  void readsJavasArchivesAroundTheClassicEntryLimit(int count) throws IOException {
    final ByteArrayOutputStream out = new ByteArrayOutputStream();
    try (ZipOutputStream zip = new ZipOutputStream(out)) {
      for (int i = 0; i < count; ++i) {
        zip.putNextEntry(new ZipEntry("e" + i));
        zip.write(ByteText.bytes("e" + i));
      }
    }
    final byte[] bytes = out.toByteArray();
    final boolean zip64 = LittleEndian.readU32(bytes, bytes.length - LOCATOR) == ZipFormat.ZIP64_LOCATOR_SIGNATURE;
    assertEquals(count > ZipFormat.MAX_ENTRIES, zip64);
    final ZipReader reader = new ZipReader(bytes);
    assertEquals(count, reader.entryCount());
    assertEquals("e0", reader.entryName(0));
    assertEquals("e" + (count - 1), reader.entryName(count - 1));
    assertArrayEquals(ByteText.bytes("e" + (count - 1)), reader.readEntry(count - 1));
  }

  // The fields that hold their marker (U uncompressed size, C compressed
  // size, O local header offset) come from the ZIP64 block in that order;
  // other blocks before it are passed over, and a longer block (with a disk
  // number behind) is taken.
  @ParameterizedTest
  @ValueSource(strings = {"O", "UC", "CO", "UCO"})
  void markedFieldsComeFromTheZip64BlockInOrder(String marked) throws IOException {
    final byte[] plain = plain();
    final int central = centralRecord(plain);
    final long[] values = new long[marked.length() + 1];  // the last stands for a disk number
    for (int i = 0; i < marked.length(); ++i) {
      values[i] = LittleEndian.readU32(plain, central + field(marked.charAt(i)));
    }
    final byte[] exact = block(ZipFormat.ZIP64_EXTRA_ID, 8 * marked.length(), Arrays.copyOf(values, marked.length()));
    assertReadsWhole(widened(plain, marked, exact));
    final byte[] longer = block(ZipFormat.ZIP64_EXTRA_ID, 8 * values.length, values);
    assertReadsWhole(widened(plain, marked, concat(block(0x5455, 8, 0), longer)));
  }

  // PREFIX, then one deflated entry "a.txt" holding TEXT, as the packager writes it.
  private byte[] plain() throws IOException {
    final Path path = folder.resolve("plain");
    try (OutputFile out = new OutputFile(path.toString())) {
      out.write(PREFIX);
      final ZipWriter zip = new ZipWriter(out);
      zip.add("a.txt", TEXT, ZipFormat.METHOD_DEFLATED);
      zip.finish("");
      out.commit();
    }
    return Files.readAllBytes(path);
  }

  // plain with the marker in the central record's fields named in marked,
  // and extra as that record's extra field.
  private static byte[] widened(byte[] plain, String marked, byte[] extra) {
    final int central = centralRecord(plain);
    final int at = central + ZipFormat.CENTRAL_HEADER_SIZE + LittleEndian.readU16(plain, central + 28);
    final byte[] bytes = concat(Arrays.copyOf(plain, at), extra, Arrays.copyOfRange(plain, at, plain.length));
    LittleEndian.writeU16(bytes, central + 30, extra.length);
    for (char name : marked.toCharArray()) LittleEndian.writeU32(bytes, central + field(name), ZipFormat.MARKER_32);
    final int end = bytes.length - END;
    LittleEndian.writeU32(bytes, end + 12, LittleEndian.readU32(bytes, end + 12) + extra.length);
    return bytes;
  }

  private static int centralRecord(byte[] plain) {
    return PREFIX.length + (int) LittleEndian.readU32(plain, plain.length - END + 16);
  }

  private static int field(char name) {
    return name == 'U' ? 24 : name == 'C' ? 20 : 42;
  }

  // One extra-field block: its id, the data size it declares, the values it holds.
  private static byte[] block(int id, int declared, long... values) {
    final byte[] bytes = new byte[4 + 8 * values.length];
    LittleEndian.writeU16(bytes, 0, id);
    LittleEndian.writeU16(bytes, 2, declared);
    for (int i = 0; i < values.length; ++i) LittleEndian.writeU64(bytes, 4 + 8 * i, values[i]);
    return bytes;
  }

  private static byte[] concat(byte[]... parts) {
    final ByteArrayOutputStream out = new ByteArrayOutputStream();
    for (byte[] part : parts) out.write(part, 0, part.length);
    return out.toByteArray();
  }

  // The one entry reads back whole.
  private static void assertReadsWhole(byte[] bytes) {
    final ZipReader reader = new ZipReader(bytes);
    assertEquals(1, reader.entryCount());
    assertArrayEquals(TEXT, reader.readEntry(0));
  }

  // The damaged archives of tests/data/zip_damage.txt, the table the launcher's
  // reader is held to as well: each opens, or is refused with the words given.
  @Test
  void judgesTheSharedTableOfDamagedArchivesAsTheLauncherDoes() throws IOException {
    final Path data = TREE.resolve("tests/data");
    for (String line : Files.readAllLines(data.resolve("zip_damage.txt"), StandardCharsets.UTF_8)) {
      if (line.isEmpty() || line.startsWith("#")) continue;
      final String[] fields = line.split(" \\| ");
      assertEquals(4, fields.length, line);
      final byte[] base = fields[1].equals("none") ? new byte[0] : Files.readAllBytes(data.resolve("zip/" + fields[1]));
      String verdict;
      try {
        final ZipReader reader = new ZipReader(damaged(base, fields[2]));
        reader.readEntry(0);
        verdict = reader.entryCount() == 1 ? "opens" : "opens with " + reader.entryCount() + " entries";
      } catch (ZipReadError refused) {
        verdict = refused.getMessage();
      }
      if (fields[3].equals("opens")) {
        assertEquals("opens", verdict, fields[0]);
      } else {
        assertTrue(verdict.contains(fields[3]), fields[0] + ": " + verdict);
      }
    }
  }

  // base with the table's edits made: ANCHOR+N=VALUE, VALUE hex bytes or @ANCHOR+N.
  private static byte[] damaged(byte[] base, String edits) {
    byte[] bytes = base.clone();
    for (String edit : edits.equals("-") ? new String[0] : edits.split(" ")) {
      final int equals = edit.indexOf('=');
      final int at = positionIn(base, edit.substring(0, equals));
      final String value = edit.substring(equals + 1);
      final byte[] written = new byte[value.startsWith("@") ? 8 : value.length() / 2];
      if (value.startsWith("@")) {
        LittleEndian.writeU64(written, 0, positionIn(base, value.substring(1)));
      } else {
        for (int i = 0; i < written.length; ++i) written[i] = (byte) Integer.parseInt(value.substring(2 * i, 2 * i + 2), 16);
      }
      if (bytes.length < at + written.length) bytes = Arrays.copyOf(bytes, at + written.length);
      System.arraycopy(written, 0, bytes, at, written.length);
    }
    return bytes;
  }

  // The position that "ANCHOR" or "ANCHOR+N" names in base.
  private static int positionIn(byte[] base, String text) {
    final int plus = text.indexOf('+');
    final String anchor = plus < 0 ? text : text.substring(0, plus);
    final int offset = plus < 0 ? 0 : Integer.parseInt(text.substring(plus + 1));
    int central = 0;
    while (central + 4 <= base.length && LittleEndian.readU32(base, central) != ZipFormat.CENTRAL_HEADER_SIGNATURE) {
      ++central;
    }
    switch (anchor) {
      case "start": return offset;
      case "end": return base.length - END + offset;
      case "locator": return base.length - LOCATOR + offset;
      case "wide": return base.length - WIDE + offset;
      case "central": return central + offset;
      case "extra": return central + ZipFormat.CENTRAL_HEADER_SIZE + LittleEndian.readU16(base, central + 28) + offset;
      default: throw new AssertionError("unknown anchor " + anchor);
    }
  }

  // The launcher's verdicts on the archives of its fuzz corpus, recorded in the
  // tree beside the corpus (its own test holds it to them): this reader must
  // open and refuse the same archives.
  @Test
  void judgesTheLaunchersFuzzCorpusAsTheLauncherDoes() throws IOException {
    final List<String> lines = Files.readAllLines(TREE.resolve("tests/data/zip_verdicts.txt"));
    for (String line : lines) {
      final String[] parts = line.split(" ");
      final byte[] archive = Files.readAllBytes(TREE.resolve("tests/archive/fuzz_corpus").resolve(parts[0]));
      String verdict;
      try {
        new ZipReader(archive);
        verdict = "opens";
      } catch (ZipReadError refused) {
        verdict = "refuses";
      }
      assertEquals(parts[1], verdict, parts[0]);
    }
    try (Stream<Path> corpus = Files.list(TREE.resolve("tests/archive/fuzz_corpus"))) {
      assertEquals(corpus.count(), lines.size(), "corpus files and recorded verdicts");
    }
  }
}
