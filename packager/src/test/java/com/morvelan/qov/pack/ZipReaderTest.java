package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.List;
import java.util.function.Consumer;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

class ZipReaderTest {
  private static final byte[] PREFIX = "launcher image".getBytes(StandardCharsets.US_ASCII);
  private static final byte[] TEXT = "hello hello hello hello hello\n".getBytes(StandardCharsets.US_ASCII);
  // Where the records at the end of zip64() start, counted back from the end.
  private static final int END = ZipFormat.END_RECORD_SIZE;
  private static final int LOCATOR = END + ZipFormat.ZIP64_LOCATOR_SIZE;
  private static final int WIDE = LOCATOR + ZipFormat.ZIP64_END_RECORD_SIZE;
  private static final String DOES_NOT_FIT =
      "not a ZIP archive: the central directory does not fit before the end record";
  private static final String SPLIT = "archives split over several disks are not supported";
  private static final String DAMAGED = "damaged central directory";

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

  static Stream<Arguments> endRecords() {
    return Stream.of(
        Arguments.of("as written", (Consumer<byte[]>) b -> { }, null),
        Arguments.of("a locator naming position 0", u64(LOCATOR, 8, 0), DOES_NOT_FIT),
        Arguments.of("a locator naming a position from 2^63 on", u64(LOCATOR, 8, -1), DOES_NOT_FIT),
        Arguments.of("a locator naming a record that overlaps it", (Consumer<byte[]>) b -> {
          LittleEndian.writeU32(b, b.length - WIDE + 8, ZipFormat.ZIP64_END_RECORD_SIGNATURE);
          LittleEndian.writeU64(b, b.length - LOCATOR + 8, b.length - WIDE + 8);
        }, DOES_NOT_FIT),
        Arguments.of("a locator on another disk", u32(LOCATOR, 4, 1), SPLIT),
        Arguments.of("a locator counting two disks", u32(LOCATOR, 16, 2), SPLIT),
        Arguments.of("a ZIP64 record on another disk", u32(WIDE, 16, 1), SPLIT),
        Arguments.of("a ZIP64 directory on another disk", u32(WIDE, 20, 1), SPLIT),
        Arguments.of("ZIP64 counts that disagree", u64(WIDE, 24, 2), SPLIT),
        Arguments.of("a ZIP64 count past the directory", counts(2), DAMAGED),
        Arguments.of("a ZIP64 count past 32 bits", counts(1L << 32), DAMAGED),
        Arguments.of("a ZIP64 count from 2^63 on", counts(-1), DAMAGED),
        Arguments.of("a ZIP64 directory size from 2^63 on", u64(WIDE, 40, Long.MIN_VALUE), DOES_NOT_FIT),
        Arguments.of("a ZIP64 directory offset from 2^63 on", u64(WIDE, 48, -1), DOES_NOT_FIT),
        Arguments.of("a ZIP64 directory offset past its end", u64(WIDE, 48, 1L << 32), DOES_NOT_FIT),
        // A classic field without its marker that disagrees sets the ZIP64
        // record aside: the classic values (a directory that reaches the end
        // record) hold here, the ZIP64 count would not.
        Arguments.of("a ZIP64 record that disagrees with the end record", counts(2).andThen(b -> {
          LittleEndian.writeU16(b, b.length - END + 8, 1);
          LittleEndian.writeU16(b, b.length - END + 10, 1);
          LittleEndian.writeU32(b, b.length - END + 12, LittleEndian.readU64(b, b.length - WIDE + 40) + WIDE - END);
          LittleEndian.writeU32(b, b.length - END + 16, LittleEndian.readU64(b, b.length - WIDE + 48));
        }), null),
        Arguments.of("marker values without a locator", u32(LOCATOR, 0, 0), DOES_NOT_FIT));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("endRecords")
  void zip64EndRecordsAreTakenAsTheLauncherTakesThem(String what, Consumer<byte[]> damage, String error)
      throws IOException {
    final byte[] bytes = zip64(plain());
    damage.accept(bytes);
    assertReadsOrFails(bytes, error);
  }

  // The count marker alone, with no ZIP64 records, is a count of 65535.
  @Test
  void aMarkerCountWithoutZip64RecordsIsACount() throws IOException {
    final byte[] bytes = plain();
    LittleEndian.writeU16(bytes, bytes.length - END + 8, ZipFormat.MARKER_16);
    LittleEndian.writeU16(bytes, bytes.length - END + 10, ZipFormat.MARKER_16);
    assertReadsOrFails(bytes, DAMAGED);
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
    assertReadsOrFails(widened(plain, marked, exact), null);
    final byte[] longer = block(ZipFormat.ZIP64_EXTRA_ID, 8 * values.length, values);
    assertReadsOrFails(widened(plain, marked, concat(block(0x5455, 8, 0), longer)), null);
  }

  static Stream<Arguments> damagedZip64Blocks() {
    final String extra = "entry \"a.txt\" has a damaged ZIP64 extra field";
    return Stream.of(
        Arguments.of("no extra field", "O", new byte[0], extra),
        Arguments.of("other blocks only", "O", block(0x5455, 8, 0), extra),
        Arguments.of("a block without the value", "O", block(ZipFormat.ZIP64_EXTRA_ID, 0), extra),
        Arguments.of("a block short of one value", "UO", block(ZipFormat.ZIP64_EXTRA_ID, 8, 0), extra),
        Arguments.of("a block running past the field", "O", block(ZipFormat.ZIP64_EXTRA_ID, 16, 0), extra),
        Arguments.of("an offset past the directory", "O", block(ZipFormat.ZIP64_EXTRA_ID, 8, 1L << 32),
                     "entry \"a.txt\" has no local header inside the archive"),
        Arguments.of("an offset from 2^63 on", "O", block(ZipFormat.ZIP64_EXTRA_ID, 8, Long.MIN_VALUE),
                     "entry \"a.txt\" has no local header inside the archive"),
        Arguments.of("an uncompressed size of 4 GiB", "U", block(ZipFormat.ZIP64_EXTRA_ID, 8, 1L << 32),
                     "entry \"a.txt\" is 4 GiB or larger, more than the launcher reads"),
        Arguments.of("a compressed size from 2^63 on", "C", block(ZipFormat.ZIP64_EXTRA_ID, 8, -1),
                     "entry \"a.txt\" is 4 GiB or larger, more than the launcher reads"));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("damagedZip64Blocks")
  void damagedZip64BlocksAreRefused(String what, String marked, byte[] extra, String error) throws IOException {
    assertReadsOrFails(widened(plain(), marked, extra), error);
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

  // The archive with markers in its end record's count, size and offset, and
  // their values in a ZIP64 end record and locator in front of it.
  private static byte[] zip64(byte[] plain) {
    final int end = plain.length - END;
    final byte[] bytes = Arrays.copyOf(plain, plain.length + WIDE - END);
    Arrays.fill(bytes, end, bytes.length, (byte) 0);
    LittleEndian.writeU32(bytes, end, ZipFormat.ZIP64_END_RECORD_SIGNATURE);
    LittleEndian.writeU64(bytes, end + 4, ZipFormat.ZIP64_END_RECORD_SIZE - 12);
    LittleEndian.writeU64(bytes, end + 24, LittleEndian.readU16(plain, end + 8));
    LittleEndian.writeU64(bytes, end + 32, LittleEndian.readU16(plain, end + 10));
    LittleEndian.writeU64(bytes, end + 40, LittleEndian.readU32(plain, end + 12));
    LittleEndian.writeU64(bytes, end + 48, LittleEndian.readU32(plain, end + 16));
    final int locator = bytes.length - LOCATOR;
    LittleEndian.writeU32(bytes, locator, ZipFormat.ZIP64_LOCATOR_SIGNATURE);
    LittleEndian.writeU64(bytes, locator + 8, end);
    LittleEndian.writeU32(bytes, locator + 16, 1);
    final int record = bytes.length - END;
    System.arraycopy(plain, end, bytes, record, END);
    LittleEndian.writeU16(bytes, record + 8, ZipFormat.MARKER_16);
    LittleEndian.writeU16(bytes, record + 10, ZipFormat.MARKER_16);
    LittleEndian.writeU32(bytes, record + 12, ZipFormat.MARKER_32);
    LittleEndian.writeU32(bytes, record + 16, ZipFormat.MARKER_32);
    return bytes;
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

  // Edits of the bytes at field of the record that starts that far from the end.
  private static Consumer<byte[]> u32(int record, int field, long value) {
    return b -> LittleEndian.writeU32(b, b.length - record + field, value);
  }

  private static Consumer<byte[]> u64(int record, int field, long value) {
    return b -> LittleEndian.writeU64(b, b.length - record + field, value);
  }

  private static Consumer<byte[]> counts(long count) {
    return u64(WIDE, 24, count).andThen(u64(WIDE, 32, count));
  }

  // Without an error: the one entry reads back whole.
  private static void assertReadsOrFails(byte[] bytes, String error) {
    if (error == null) {
      final ZipReader reader = new ZipReader(bytes);
      assertEquals(1, reader.entryCount());
      assertArrayEquals(TEXT, reader.readEntry(0));
    } else {
      assertEquals(error, assertThrows(ZipReadError.class, () -> new ZipReader(bytes).readEntry(0)).getMessage());
    }
  }

  // The launcher's verdicts on the archives of its fuzz corpus, recorded in the
  // tree beside the corpus (its own test holds it to them): this reader must
  // open and refuse the same archives.
  @Test
  void judgesTheLaunchersFuzzCorpusAsTheLauncherDoes() throws IOException {
    final Path tree = Paths.get(System.getProperty("user.dir")).getParent();
    final List<String> lines = Files.readAllLines(tree.resolve("tests/data/zip_verdicts.txt"));
    for (String line : lines) {
      final String[] parts = line.split(" ");
      final byte[] archive = Files.readAllBytes(tree.resolve("tests/archive/fuzz_corpus").resolve(parts[0]));
      String verdict;
      try {
        new ZipReader(archive);
        verdict = "opens";
      } catch (ZipReadError refused) {
        verdict = "refuses";
      }
      assertEquals(parts[1], verdict, parts[0]);
    }
    try (Stream<Path> corpus = Files.list(tree.resolve("tests/archive/fuzz_corpus"))) {
      assertEquals(corpus.count(), lines.size(), "corpus files and recorded verdicts");
    }
  }
}
