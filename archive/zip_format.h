// Constants of the published ZIP format that the launcher and the packager share.
#pragma once

#include <cstdint>

#include "base/little_endian.h"

namespace qov::zip {

constexpr uint32_t kEndRecordSignature = 0x06054B50;  // "PK", 5, 6
constexpr int32_t kEndRecordSize = 22;
constexpr int32_t kMaxCommentSize = 65535;

// Further records of an archive.
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;    // "PK", 3, 4
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;  // "PK", 1, 2
constexpr int32_t kLocalHeaderSize = 30;
constexpr int32_t kCentralHeaderSize = 46;

// The 64-bit extensions: an end record of their own, a locator between it
// and the classic end record, and an extra-field block in an entry's central
// record. A classic field that holds its marker takes its value from them.
constexpr uint32_t kZip64EndRecordSignature = 0x06064B50;  // "PK", 6, 6
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;    // "PK", 6, 7
constexpr int32_t kZip64EndRecordSize = 56;
constexpr int32_t kZip64LocatorSize = 20;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kMarker16 = 0xFFFF;
constexpr uint32_t kMarker32 = 0xFFFFFFFF;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagStrongEncryption = 0x0040;

// Version 2.0 of the format (deflate); "made by" also names host system 0 (MS-DOS) in its high byte.
constexpr uint16_t kVersionNeeded = 20;
constexpr uint16_t kVersionMadeBy = 20;
// 1980-01-01 00:00:00, the earliest time the format can express; a fixed
// stamp keeps packages reproducible.
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// Without the 64-bit extensions an archive has at most this many entries;
// a count of 65535 or a size or offset of 0xFFFFFFFF marks those extensions.
constexpr int32_t kMaxEntries = 65534;
constexpr uint32_t kMax32 = 0xFFFFFFFE;
// Where a reader looks for the end record: the record plus the longest comment.
constexpr int32_t kEndRecordSearchSize = kEndRecordSize + kMaxCommentSize;

// The position of the last end-record signature in the final `reach` bytes
// of bytes[0, size) that leaves room for a whole record after it; -1 when
// there is none. Readers take the last one: an earlier signature may be
// anything, in front of the archive or inside it.
inline int64_t findEndRecord(const uint8_t* bytes, size_t size, size_t reach) {
  if (size < size_t(kEndRecordSize)) return -1;
  const size_t lowest = size > reach ? size - reach : 0;
  for (size_t at = size - size_t(kEndRecordSize) + 1; at-- > lowest;) {
    if (readU32(bytes + at) == kEndRecordSignature) return int64_t(at);
  }
  return -1;
}

}  // namespace qov::zip
