package com.morvelan.qov.pack;

/**
 * Constants of the published ZIP format as the packager reads and writes it. The launcher keeps its own copies
 * (archive/zip_format.h): the packager must accept and refuse what the launcher does.
 */
final class ZipFormat {
  static final long END_RECORD_SIGNATURE = 0x06054B50L;  // "PK", 5, 6
  static final int END_RECORD_SIZE = 22;
  static final int MAX_COMMENT_SIZE = 65535;

  // The launcher looks at no more than this many comment bytes, so the
  // configuration text a packager writes must fit in it.
  static final int MAX_CONFIGURATION_SIZE = 2048;

  static final long LOCAL_HEADER_SIGNATURE = 0x04034B50L;    // "PK", 3, 4
  static final long CENTRAL_HEADER_SIGNATURE = 0x02014B50L;  // "PK", 1, 2
  static final int LOCAL_HEADER_SIZE = 30;
  static final int CENTRAL_HEADER_SIZE = 46;

  // The 64-bit extensions: an end record of their own, a locator between it
  // and the classic end record, and an extra-field block in an entry's central
  // record. A classic field that holds its marker takes its value from them.
  static final long ZIP64_END_RECORD_SIGNATURE = 0x06064B50L;  // "PK", 6, 6
  static final long ZIP64_LOCATOR_SIGNATURE = 0x07064B50L;     // "PK", 6, 7
  static final int ZIP64_END_RECORD_SIZE = 56;
  static final int ZIP64_LOCATOR_SIZE = 20;
  static final int ZIP64_EXTRA_ID = 0x0001;
  static final int MARKER_16 = 0xFFFF;
  static final long MARKER_32 = 0xFFFFFFFFL;

  static final int METHOD_STORED = 0;
  static final int METHOD_DEFLATED = 8;
  static final int FLAG_ENCRYPTED = 0x0001;
  static final int FLAG_STRONG_ENCRYPTION = 0x0040;

  // Version 2.0 of the format (deflate); "made by" also names host system 0 (MS-DOS) in its high byte.
  static final int VERSION_NEEDED = 20;
  static final int VERSION_MADE_BY = 20;
  // Version 4.5: the 64-bit extensions.
  static final int VERSION_NEEDED_ZIP64 = 45;
  // 1980-01-01 00:00:00, the earliest time the format can express; a fixed
  // stamp keeps packages reproducible.
  static final int DOS_TIME = 0;
  static final int DOS_DATE = (0 << 9) | (1 << 5) | 1;
  // Without the 64-bit extensions an archive has at most this many entries;
  // a count of 65535 or a size or offset of 0xFFFFFFFF marks those extensions.
  static final int MAX_ENTRIES = 65534;
  static final long MAX_32 = 0xFFFFFFFEL;
  // Where a reader looks for the end record: the record plus the longest comment.
  static final int END_RECORD_SEARCH_SIZE = END_RECORD_SIZE + MAX_COMMENT_SIZE;

  private ZipFormat() {}
}
