package com.morvelan.qov.pack;

import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.List;
import java.util.zip.CRC32;
import java.util.zip.DataFormatException;
import java.util.zip.Inflater;

/**
 * A reader of the published ZIP format over a block of memory (a file mapped
 * whole, or bytes at hand), accepting and
 * refusing what the launcher's own reader does. Bytes before the archive are
 * accepted: the archive's start is derived from the end record. Entries are
 * numbered in the order of their local headers, duplicate names included.
 * Failures throw ZipReadError.
 */
final class ZipReader {
  // Deflate never turns one compressed byte into more than 1032 bytes (four
  // 258-byte matches of two bits each), so a larger recorded size is a lie.
  private static final long MAX_DEFLATE_RATIO = 1032;
  private static final String SPLIT = "archives split over several disks are not supported";
  // The local header position of an entry whose offset lies outside the archive.
  private static final long NOWHERE = Long.MAX_VALUE;

  private static final class Entry {
    long localHeader;  // position in the block, NOWHERE outside the archive
    long compressedSize;
    long uncompressedSize;
    long crc;
    int method;
    int flags;
    String name;
  }

  // The central directory as the end of an archive describes it: its entry
  // count, size and offset from the archive's start, and where it ends.
  private static final class DirectoryBounds {
    final long count;
    final long size;
    final long offset;
    final long end;

    DirectoryBounds(long count, long size, long offset, long end) {
      this.count = count;
      this.size = size;
      this.offset = offset;
      this.end = end;
    }
  }

  private final ByteBuffer data;  // absolute reads only, from 0 to its limit
  private final ArchiveEnd end;
  private final long directoryStart;  // entry data ends before it
  private final List<Entry> entries = new ArrayList<>();

  /** Opens bytes that the caller keeps unchanged. */
  ZipReader(byte[] block) {
    this(ByteBuffer.wrap(block));
  }

  /**
   * Opens a block that the caller keeps unchanged. The central directory ends
   * where the end record begins, or the ZIP64 end record in front of it, and
   * the archive starts directory-offset bytes before the directory.
   */
  ZipReader(ByteBuffer block) {
    data = block;
    end = ArchiveEnd.find(block);
    if (end.record < 0) {
      throw new ZipReadError(end.trailingBytes ? "bytes that are no part of it follow the archive's comment"
                                               : "not a ZIP archive: no end record");
    }
    final int record = (int) end.record;
    if (LittleEndian.readU16(block, record + 4) != 0 || LittleEndian.readU16(block, record + 6) != 0
        || LittleEndian.readU16(block, record + 8) != LittleEndian.readU16(block, record + 10)) {
      throw new ZipReadError(SPLIT);
    }
    final DirectoryBounds directory = directoryBounds(block, record);
    if (directory.offset < 0 || directory.offset > directory.end || directory.size < 0
        || directory.size > directory.end - directory.offset) {
      throw new ZipReadError("not a ZIP archive: the central directory does not fit before the end record");
    }
    // Every record takes at least its fixed part, so a larger count is a lie
    // that must not size anything.
    if (directory.count < 0 || directory.count > directory.size / ZipFormat.CENTRAL_HEADER_SIZE) {
      throw new ZipReadError("damaged central directory");
    }
    directoryStart = directory.end - directory.size;
    readCentralDirectory(directoryStart - directory.offset, directory.size, (int) directory.count);
  }

  // The end record's values, or those of the ZIP64 end record that a locator
  // right in front of it names, as the runtime's own reader takes them: the
  // locator's offset is a position in the block (a launcher in front of the
  // archive included), and a ZIP64 record that is not there, or that disagrees
  // with a classic field holding no marker, leaves the classic values. 64-bit
  // values from 2^63 on are negative here, and out of range.
  private static DirectoryBounds directoryBounds(ByteBuffer block, int record) {
    final DirectoryBounds classic = new DirectoryBounds(LittleEndian.readU16(block, record + 10),
        LittleEndian.readU32(block, record + 12), LittleEndian.readU32(block, record + 16), record);
    final int locator = record - ZipFormat.ZIP64_LOCATOR_SIZE;
    if (locator < 0 || LittleEndian.readU32(block, locator) != ZipFormat.ZIP64_LOCATOR_SIGNATURE) return classic;
    if (LittleEndian.readU32(block, locator + 4) != 0 || LittleEndian.readU32(block, locator + 16) > 1) {
      throw new ZipReadError(SPLIT);
    }
    final long at = LittleEndian.readU64(block, locator + 8);
    if (at < 0 || at > locator - ZipFormat.ZIP64_END_RECORD_SIZE
        || LittleEndian.readU32(block, (int) at) != ZipFormat.ZIP64_END_RECORD_SIGNATURE) {
      return classic;
    }
    final int wide = (int) at;
    if (LittleEndian.readU32(block, wide + 16) != 0 || LittleEndian.readU32(block, wide + 20) != 0
        || LittleEndian.readU64(block, wide + 24) != LittleEndian.readU64(block, wide + 32)) {
      throw new ZipReadError(SPLIT);
    }
    final DirectoryBounds bounds = new DirectoryBounds(LittleEndian.readU64(block, wide + 32),
        LittleEndian.readU64(block, wide + 40), LittleEndian.readU64(block, wide + 48), at);
    final boolean agrees = (classic.count == ZipFormat.MARKER_16 || classic.count == bounds.count)
        && (classic.size == ZipFormat.MARKER_32 || classic.size == bounds.size)
        && (classic.offset == ZipFormat.MARKER_32 || classic.offset == bounds.offset);
    return agrees ? bounds : classic;
  }

  /** Opens the file at path, mapped whole. */
  static ZipReader open(String path) {
    try {
      return new ZipReader(PackageInput.mapFile(path));
    } catch (PackError e) {
      throw new ZipReadError("cannot open " + path);
    }
  }

  private void readCentralDirectory(long archiveStart, long directorySize, int count) {
    // Parsed from a copy: one bulk read of a mapped file beats one per field.
    final byte[] directory = bytesAt((int) directoryStart, (int) directorySize);
    int p = 0;
    for (int i = 0; i < count; ++i) {
      if (directory.length - p < ZipFormat.CENTRAL_HEADER_SIZE
          || LittleEndian.readU32(directory, p) != ZipFormat.CENTRAL_HEADER_SIGNATURE) {
        throw new ZipReadError("damaged central directory");
      }
      final int nameLength = LittleEndian.readU16(directory, p + 28);
      final long recordSize = ZipFormat.CENTRAL_HEADER_SIZE + nameLength + LittleEndian.readU16(directory, p + 30)
          + LittleEndian.readU16(directory, p + 32);
      if (recordSize > directory.length - p) throw new ZipReadError("damaged central directory");

      final Entry entry = new Entry();
      // The format separates with '/'; a backslash from a tool that wrote
      // Windows paths means the same.
      entry.name = ByteText.of(directory, p + ZipFormat.CENTRAL_HEADER_SIZE, nameLength).replace('\\', '/');
      // In the order a ZIP64 block holds them.
      final long[] fields = {LittleEndian.readU32(directory, p + 24), LittleEndian.readU32(directory, p + 20),
                             LittleEndian.readU32(directory, p + 42)};
      if ((fields[0] == ZipFormat.MARKER_32 || fields[1] == ZipFormat.MARKER_32 || fields[2] == ZipFormat.MARKER_32)
          && !widenFromExtra(directory, p + ZipFormat.CENTRAL_HEADER_SIZE + nameLength,
                             LittleEndian.readU16(directory, p + 30), fields)) {
        throw new ZipReadError("entry \"" + entry.name + "\" has a damaged ZIP64 extra field");
      }
      entry.uncompressedSize = fields[0];
      entry.compressedSize = fields[1];
      final long localOffset = fields[2];
      entry.localHeader = localOffset >= 0 && localOffset <= directoryStart - archiveStart
          ? archiveStart + localOffset : NOWHERE;
      entry.crc = LittleEndian.readU32(directory, p + 16);
      entry.method = LittleEndian.readU16(directory, p + 10);
      entry.flags = LittleEndian.readU16(directory, p + 8);
      entries.add(entry);
      p += (int) recordSize;
    }
    Collections.sort(entries, Comparator.comparingLong((Entry e) -> e.localHeader));  // stable
  }

  // Takes the values of the fields that hold their marker (uncompressed size,
  // compressed size, local header offset) from the ZIP64 extra block of the
  // extra field at extra, 8 bytes each in this order; false when the block or
  // one of the values is missing. A block that runs past the extra field ends
  // the search.
  private static boolean widenFromExtra(byte[] directory, int extra, int length, long[] fields) {
    for (int at = 0; length - at >= 4;) {
      final int size = LittleEndian.readU16(directory, extra + at + 2);
      final int data = at + 4;
      if (size > length - data) return false;
      if (LittleEndian.readU16(directory, extra + at) == ZipFormat.ZIP64_EXTRA_ID) {
        int used = 0;
        for (int i = 0; i < fields.length; ++i) {
          if (fields[i] != ZipFormat.MARKER_32) continue;
          if (size - used < 8) return false;
          fields[i] = LittleEndian.readU64(directory, extra + data + used);
          used += 8;
        }
        return true;
      }
      at = data + size;
    }
    return false;
  }

  ArchiveEnd end() {
    return end;
  }

  /** The archive's comment, as long as its end record says. */
  String comment() {
    return ByteText.of(bytesAt((int) end.record + ZipFormat.END_RECORD_SIZE, end.commentLength));
  }

  int entryCount() {
    return entries.size();
  }

  /** The stored name of entry i, '/' between its parts (a stored '\' reads as '/'). */
  String entryName(int i) {
    return entries.get(i).name;
  }

  long uncompressedSize(int i) {
    return entries.get(i).uncompressedSize;
  }

  /** The CRC-32 the central directory records. */
  long crc(int i) {
    return entries.get(i).crc;
  }

  /** The compression method the central directory records. */
  int method(int i) {
    return entries.get(i).method;
  }

  /**
   * Entry i whole. Throws when it cannot be read to the last byte with a
   * matching CRC-32.
   */
  byte[] readEntry(int i) {
    final int start = locate(i);
    final Entry entry = entries.get(i);
    if (entry.uncompressedSize > Integer.MAX_VALUE - 8) fail(i, "is too large to read");
    final byte[] bytes;
    if (entry.method == ZipFormat.METHOD_DEFLATED) {
      bytes = new byte[(int) entry.uncompressedSize];
      inflate(i, start, bytes);
    } else {
      bytes = bytesAt(start, (int) entry.uncompressedSize);
    }
    final CRC32 crc = new CRC32();
    crc.update(bytes, 0, bytes.length);
    if (crc.getValue() != entry.crc) fail(i, "does not match its CRC-32");
    return bytes;
  }

  /**
   * For a stored entry: its bytes where they lie, not copied, their CRC-32
   * not checked (a nested archive read in place is checked entry by entry, as
   * its entries are read). Null for an entry that would have to be inflated;
   * throws for one that cannot be read.
   */
  ByteBuffer bytesInPlace(int i) {
    final int start = locate(i);
    final Entry entry = entries.get(i);
    if (entry.method != ZipFormat.METHOD_STORED) return null;
    final ByteBuffer view = data.duplicate();
    view.limit(start + (int) entry.compressedSize);
    view.position(start);
    return view.slice();
  }

  // A copy of length bytes at offset.
  private byte[] bytesAt(int offset, int length) {
    final ByteBuffer view = data.duplicate();
    view.position(offset);
    final byte[] bytes = new byte[length];
    view.get(bytes);
    return bytes;
  }

  private void inflate(int i, int start, byte[] out) {
    final Inflater inflater = new Inflater(true);
    try {
      inflater.setInput(bytesAt(start, (int) entries.get(i).compressedSize));
      int delivered = 0;
      while (delivered < out.length) {
        final int count = inflater.inflate(out, delivered, out.length - delivered);
        delivered += count;
        if (count == 0 && (inflater.finished() || inflater.needsInput() || inflater.needsDictionary())) break;
      }
      // All compressed bytes were handed over at the start, so falling short
      // means the data ran out or ended early.
      if (delivered < out.length) {
        fail(i, inflater.finished() ? "is shorter than its recorded size" : "has damaged compressed data");
      }
      if (!inflater.finished() && (inflater.inflate(new byte[1]) != 0 || !inflater.finished())) {
        fail(i, "has more data than its recorded size or damaged compressed data");
      }
    } catch (DataFormatException e) {
      fail(i, "has damaged compressed data");
    } finally {
      inflater.end();
    }
  }

  // Where entry i's data starts; throws unless it can be read: known method,
  // not encrypted, its local header and data inside the archive, sizes that
  // agree and fit 32 bits (which keeps the sums below from overflowing).
  private int locate(int i) {
    final Entry entry = entries.get(i);
    if ((entry.flags & (ZipFormat.FLAG_ENCRYPTED | ZipFormat.FLAG_STRONG_ENCRYPTION)) != 0) fail(i, "is encrypted");
    // A negative size is 2^63 or more.
    if (entry.uncompressedSize < 0 || entry.uncompressedSize > ZipFormat.MARKER_32 || entry.compressedSize < 0
        || entry.compressedSize > ZipFormat.MARKER_32) {
      fail(i, "is 4 GiB or larger, more than the launcher reads");
    }
    if (entry.method == ZipFormat.METHOD_STORED) {
      if (entry.compressedSize != entry.uncompressedSize) fail(i, "has sizes that disagree");
    } else if (entry.method == ZipFormat.METHOD_DEFLATED) {
      if (entry.uncompressedSize > entry.compressedSize * MAX_DEFLATE_RATIO) fail(i, "has sizes that disagree");
    } else {
      fail(i, "uses compression method " + entry.method + ", not stored or deflated");
    }
    if (entry.localHeader > directoryStart - ZipFormat.LOCAL_HEADER_SIZE
        || LittleEndian.readU32(data, (int) entry.localHeader) != ZipFormat.LOCAL_HEADER_SIGNATURE) {
      fail(i, "has no local header inside the archive");
    }
    final int header = (int) entry.localHeader;
    final long dataStart = entry.localHeader + ZipFormat.LOCAL_HEADER_SIZE + LittleEndian.readU16(data, header + 26)
        + LittleEndian.readU16(data, header + 28);
    if (dataStart + entry.compressedSize > directoryStart) fail(i, "has data outside the archive");
    return (int) dataStart;
  }

  private void fail(int i, String what) {
    throw new ZipReadError("entry \"" + entryName(i) + "\" " + what);
  }
}
