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
 * host system 0, no extra field and no comment.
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
   * Throws PackError where the format's 32-bit fields or limits are exceeded.
   */
  void add(String name, byte[] data, int method) {
    add(name, ByteBuffer.wrap(data), method);
  }

  /** The same with the bytes from 0 to the limit of data, which is left as it is. */
  void add(String name, ByteBuffer data, int method) {
    if (entries.size() >= ZipFormat.MAX_ENTRIES) throw new PackError("too many entries for one archive");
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

  /** Writes the central directory and the end record with comment. */
  void finish(String comment) {
    if (comment.length() > ZipFormat.MAX_COMMENT_SIZE) throw new PackError("the archive comment is too long");
    final long directoryOffset = position();
    for (Entry entry : entries) {
      final byte[] header = new byte[ZipFormat.CENTRAL_HEADER_SIZE];
      LittleEndian.writeU32(header, 0, ZipFormat.CENTRAL_HEADER_SIGNATURE);
      LittleEndian.writeU16(header, 4, ZipFormat.VERSION_MADE_BY);
      writeEntryFields(header, 6, entry);
      // Extra field and comment lengths, disk number, internal and external
      // attributes all stay 0.
      LittleEndian.writeU32(header, 42, entry.offset);
      out.write(header);
      out.write(entry.name);
    }
    final long directorySize = position() - directoryOffset;

    final byte[] record = new byte[ZipFormat.END_RECORD_SIZE];
    LittleEndian.writeU32(record, 0, ZipFormat.END_RECORD_SIGNATURE);
    // This disk and the directory's disk stay 0.
    LittleEndian.writeU16(record, 8, entries.size());
    LittleEndian.writeU16(record, 10, entries.size());
    LittleEndian.writeU32(record, 12, directorySize);
    LittleEndian.writeU32(record, 16, directoryOffset);
    LittleEndian.writeU16(record, 20, comment.length());
    out.write(record);
    out.write(ByteText.bytes(comment));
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

  // The archive's length so far, checked to fit a 32-bit offset.
  private long position() {
    final long position = out.size() - start;
    if (position > ZipFormat.MAX_32) throw new PackError("the archive would exceed 4 GiB");
    return position;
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
