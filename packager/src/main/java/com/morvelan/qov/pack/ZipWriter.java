package com.morvelan.qov.pack;

import java.io.ByteArrayOutputStream;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.List;
import java.util.zip.CRC32;
import java.util.zip.Deflater;

/**
 * Writes a ZIP archive behind whatever an output file already holds (the
 * launcher image). Every offset in the archive counts from the archive's own
 * first byte, so readers find it by its end record alone. Entries carry flags
 * 0 (sizes and CRC-32 in the local header, no data descriptor), version 2.0,
 * host system 0, no extra field and no comment. The ZIP64 extensions appear
 * only where an archive needs them: more than 65,534 entries, or offsets or a
 * directory size past 32 bits. Entry sizes never do, as every entry comes
 * from one buffer (under 2 GiB).
 */
final class ZipWriter {
  private static final class Entry {
    final byte[] name;
    final int method;
    final long crc;
    final long compressedSize;
    final long size;
    final long offset;

    Entry(byte[] name, int method, long crc, long compressedSize, long size, long offset) {
      this.name = name;
      this.method = method;
      this.crc = crc;
      this.compressedSize = compressedSize;
      this.size = size;
      this.offset = offset;
    }
  }

  private final OutputFile out;
  private final long start;
  private final List<Entry> entries = new ArrayList<>();

  ZipWriter(OutputFile out) {
    this.out = out;
    this.start = out.size();
  }

  /**
   * Writes one entry; method is ZipFormat.METHOD_DEFLATED or METHOD_STORED.
   * Throws PackError for a name the format cannot hold.
   */
  void add(String name, byte[] data, int method) {
    add(name, ByteBuffer.wrap(data), method);
  }

  /** The same with the bytes from 0 to the limit of data, which is left as it is. */
  void add(String name, ByteBuffer data, int method) {
    if (name.isEmpty() || name.length() > 0xFFFF) throw new PackError("bad entry name '" + name + "'");
    final int size = data.limit();

    final ByteBuffer stored = method == ZipFormat.METHOD_DEFLATED ? ByteBuffer.wrap(deflateRaw(data)) : data;
    final CRC32 crc = new CRC32();
    crc.update((ByteBuffer) data.duplicate().rewind());
    final Entry entry = new Entry(ByteText.bytes(name), method, crc.getValue(), stored.limit(), size, position());
    final byte[] header = new byte[ZipFormat.LOCAL_HEADER_SIZE];
    LittleEndian.writeU32(header, 0, ZipFormat.LOCAL_HEADER_SIGNATURE);
    writeEntryFields(header, 4, entry);
    // The extra field's length stays 0.
    out.write(header);
    out.write(entry.name);
    out.write((ByteBuffer) stored.duplicate().rewind());
    entries.add(entry);
  }

  /**
   * Writes the central directory, the ZIP64 end record and its locator when
   * the archive needs them, and the end record with comment.
   */
  void finish(String comment) {
    if (comment.length() > ZipFormat.MAX_COMMENT_SIZE) throw new PackError("the archive comment is too long");
    final long directoryOffset = position();
    for (Entry entry : entries) writeCentralRecord(entry);
    final long directorySize = position() - directoryOffset;
    final int count = entries.size();
    // An entry's offset past 32 bits puts the directory's there too.
    if (count > ZipFormat.MAX_ENTRIES || directorySize > ZipFormat.MAX_32 || directoryOffset > ZipFormat.MAX_32) {
      writeZip64End(count, directorySize, directoryOffset);
    }

    final byte[] record = new byte[ZipFormat.END_RECORD_SIZE];
    LittleEndian.writeU32(record, 0, ZipFormat.END_RECORD_SIGNATURE);
    // This disk and the directory's disk stay 0.
    LittleEndian.writeU16(record, 8, Math.min(count, ZipFormat.MARKER_16));
    LittleEndian.writeU16(record, 10, Math.min(count, ZipFormat.MARKER_16));
    LittleEndian.writeU32(record, 12, directorySize > ZipFormat.MAX_32 ? ZipFormat.MARKER_32 : directorySize);
    LittleEndian.writeU32(record, 16, directoryOffset > ZipFormat.MAX_32 ? ZipFormat.MARKER_32 : directoryOffset);
    LittleEndian.writeU16(record, 20, comment.length());
    out.write(record);
    out.write(ByteText.bytes(comment));
  }

  // An offset past 32 bits moves to a ZIP64 extra block that holds it alone:
  // recent Java runtimes refuse a block with more than the fields that hold
  // their marker. The local header needs no such block, as it has no offset.
  private void writeCentralRecord(Entry entry) {
    final boolean farOffset = entry.offset > ZipFormat.MAX_32;
    final byte[] header = new byte[ZipFormat.CENTRAL_HEADER_SIZE];
    LittleEndian.writeU32(header, 0, ZipFormat.CENTRAL_HEADER_SIGNATURE);
    LittleEndian.writeU16(header, 4, ZipFormat.VERSION_MADE_BY);
    writeEntryFields(header, 6, entry);
    // Comment length, disk number, internal and external attributes all stay 0.
    final byte[] extra = new byte[farOffset ? 12 : 0];
    if (farOffset) {
      LittleEndian.writeU16(header, 6, ZipFormat.VERSION_NEEDED_ZIP64);
      LittleEndian.writeU16(extra, 0, ZipFormat.ZIP64_EXTRA_ID);
      LittleEndian.writeU16(extra, 2, 8);
      LittleEndian.writeU64(extra, 4, entry.offset);
    }
    LittleEndian.writeU16(header, 30, extra.length);
    LittleEndian.writeU32(header, 42, farOffset ? ZipFormat.MARKER_32 : entry.offset);
    out.write(header);
    out.write(entry.name);
    out.write(extra);
  }

  // The ZIP64 end record, whose offsets count from the archive's start like
  // every other, and its locator, which names the record's position in the
  // file as Java's own reader takes it.
  private void writeZip64End(int count, long directorySize, long directoryOffset) {
    final byte[] record = new byte[ZipFormat.ZIP64_END_RECORD_SIZE];
    LittleEndian.writeU32(record, 0, ZipFormat.ZIP64_END_RECORD_SIGNATURE);
    // The record's size leaves out its signature and this field.
    LittleEndian.writeU64(record, 4, ZipFormat.ZIP64_END_RECORD_SIZE - 12);
    LittleEndian.writeU16(record, 12, ZipFormat.VERSION_NEEDED_ZIP64);  // made by, host system 0
    LittleEndian.writeU16(record, 14, ZipFormat.VERSION_NEEDED_ZIP64);
    // This disk and the directory's disk stay 0.
    LittleEndian.writeU64(record, 24, count);
    LittleEndian.writeU64(record, 32, count);
    LittleEndian.writeU64(record, 40, directorySize);
    LittleEndian.writeU64(record, 48, directoryOffset);
    final long recordPosition = out.size();
    out.write(record);

    final byte[] locator = new byte[ZipFormat.ZIP64_LOCATOR_SIZE];
    LittleEndian.writeU32(locator, 0, ZipFormat.ZIP64_LOCATOR_SIGNATURE);
    // The record's disk stays 0.
    LittleEndian.writeU64(locator, 8, recordPosition);
    LittleEndian.writeU32(locator, 16, 1);  // disks in all
    out.write(locator);
  }

  // The fields a local header and a central-directory record share, from
  // "version needed" to the name's length, in the same order in both.
  private static void writeEntryFields(byte[] p, int at, Entry entry) {
    LittleEndian.writeU16(p, at, ZipFormat.VERSION_NEEDED);
    LittleEndian.writeU16(p, at + 2, 0);  // flags: no encryption, no data descriptor
    LittleEndian.writeU16(p, at + 4, entry.method);
    LittleEndian.writeU16(p, at + 6, ZipFormat.DOS_TIME);
    LittleEndian.writeU16(p, at + 8, ZipFormat.DOS_DATE);
    LittleEndian.writeU32(p, at + 10, entry.crc);
    LittleEndian.writeU32(p, at + 14, entry.compressedSize);
    LittleEndian.writeU32(p, at + 18, entry.size);
    LittleEndian.writeU16(p, at + 22, entry.name.length);
  }

  // The archive's length so far.
  private long position() {
    return out.size() - start;
  }

  // Raw deflate (no zlib header), as the format stores it, at zlib's default
  // level, window and strategy, all input given at once with the finish flag.
  private static byte[] deflateRaw(ByteBuffer input) {
    final byte[] data = new byte[input.limit()];
    ((ByteBuffer) input.duplicate().rewind()).get(data);
    final Deflater deflater = new Deflater(Deflater.DEFAULT_COMPRESSION, true);
    try {
      deflater.setInput(data);
      deflater.finish();
      final ByteArrayOutputStream out = new ByteArrayOutputStream(data.length / 2 + 64);
      final byte[] buffer = new byte[data.length + (data.length >> 12) + (data.length >> 14) + 64];
      while (!deflater.finished()) {
        final int count = deflater.deflate(buffer);
        out.write(buffer, 0, count);
      }
      return out.toByteArray();
    } finally {
      deflater.end();
    }
  }
}
