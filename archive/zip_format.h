// Constants of the published ZIP format that the launcher and the packager share.
#pragma once

#include <cstdint>

namespace qov::zip {

constexpr uint32_t kEndRecordSignature = 0x06054B50;  // "PK", 5, 6
constexpr int32_t kEndRecordSize = 22;
constexpr int32_t kMaxCommentSize = 65535;

// The launcher looks at no more than this many comment bytes, so the
// configuration text a packager writes must fit in it.
constexpr int32_t kMaxConfigurationSize = 2048;

inline uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace qov::zip
