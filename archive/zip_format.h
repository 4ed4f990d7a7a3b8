// Constants of the published ZIP format as the launcher reads it. The Java
// packager keeps its own copies (ZipFormat.java), as it must accept and refuse
// what the launcher does.
#pragma once

#include <cstdint>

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

// Where a reader looks for the end record: the record plus the longest comment.
constexpr int32_t kEndRecordSearchSize = kEndRecordSize + kMaxCommentSize;

}  // namespace qov::zip
