package com.morvelan.qov.pack;

import java.nio.ByteBuffer;

/**
 * Where the archive appended to a program image ends. Its end record and
 * comment end the file; a signed Windows image carries its certificate table
 * behind them (Authenticode signs everything before the table, archive and
 * configuration included), with up to 7 zero bytes in between, as signers
 * align the table to 8 bytes. Anything else after the comment is damage.
 */
final class ArchiveEnd {
  private static final int PE_SIGNATURE = 0x00004550;  // "PE\0\0"
  private static final int PE32_MAGIC = 0x10B;
  private static final int PE32_PLUS_MAGIC = 0x20B;
  private static final int SECURITY_DIRECTORY = 4;
  // Signers put the table at an offset that is a multiple of 8.
  private static final int MAX_TABLE_PADDING = 7;

  /** The end record's offset, -1 when no record ends the archive as it must. */
  long record = -1;
  /** The comment's length as the record says. */
  int commentLength;
  /** A certificate table that ends the file, passed over; size 0 when the file has none. */
  long certificateTable;
  long certificateTableSize;
  /** With no record found: an end-record signature was there, but bytes nothing accounts for follow its comment. */
  boolean trailingBytes;

  /**
   * Looks at bytes, a whole file: the PE headers at its start for a
   * certificate table at its end, then for the last end record whose comment,
   * as long as its length field says, ends at the table (or 1 to 7 zero bytes
   * before it) or, without a table, at the end of the file.
   */
  static ArchiveEnd find(ByteBuffer bytes) {
    final ArchiveEnd end = new ArchiveEnd();
    final long size = bytes.limit();
    final long archiveEnd = end.findCertificateTable(bytes) ? end.certificateTable : size;
    final long padding = end.certificateTableSize != 0 ? MAX_TABLE_PADDING : 0;
    if (archiveEnd < ZipFormat.END_RECORD_SIZE) return end;
    final long reach = ZipFormat.END_RECORD_SEARCH_SIZE + padding;
    final long lowest = archiveEnd > reach ? archiveEnd - reach : 0;
    // The last record whose comment reaches the end wins: a signature inside
    // a comment is text of that comment.
    for (long at = archiveEnd - ZipFormat.END_RECORD_SIZE; at >= lowest; --at) {
      if (LittleEndian.readU32(bytes, (int) at) != ZipFormat.END_RECORD_SIGNATURE) continue;
      final int commentLength = LittleEndian.readU16(bytes, (int) at + 20);
      final long commentEnd = at + ZipFormat.END_RECORD_SIZE + commentLength;
      if (commentEnd <= archiveEnd && archiveEnd - commentEnd <= padding
          && allZero(bytes, (int) commentEnd, (int) archiveEnd)) {
        end.record = at;
        end.commentLength = commentLength;
        end.trailingBytes = false;
        return end;
      }
      end.trailingBytes = true;
    }
    return end;
  }

  // The certificate table of a PE image, when its security directory names
  // one that ends the file. (That directory holds a file offset, not an
  // address in the loaded image.)
  private boolean findCertificateTable(ByteBuffer bytes) {
    final long size = bytes.limit();
    if (size < 64 || bytes.get(0) != 'M' || bytes.get(1) != 'Z') return false;
    final long header = LittleEndian.readU32(bytes, 0x3C);
    final long optional = header + 24;  // behind the signature and the 20-byte file header
    if (optional + 2 > size || LittleEndian.readU32(bytes, (int) header) != (PE_SIGNATURE & 0xFFFFFFFFL)) return false;
    final int magic = LittleEndian.readU16(bytes, (int) optional);
    final long countField = magic == PE32_MAGIC ? 92 : magic == PE32_PLUS_MAGIC ? 108 : 0;
    if (countField == 0 || optional + countField + 4 > size) return false;
    final long entry = optional + countField + 4 + SECURITY_DIRECTORY * 8L;
    if (LittleEndian.readU32(bytes, (int) (optional + countField)) <= SECURITY_DIRECTORY || entry + 8 > size) return false;
    final long offset = LittleEndian.readU32(bytes, (int) entry);
    final long tableSize = LittleEndian.readU32(bytes, (int) entry + 4);
    if (tableSize == 0 || offset + tableSize != size) return false;
    certificateTable = offset;
    certificateTableSize = tableSize;
    return true;
  }

  private static boolean allZero(ByteBuffer bytes, int from, int to) {
    for (int i = from; i < to; ++i) {
      if (bytes.get(i) != 0) return false;
    }
    return true;
  }
}
