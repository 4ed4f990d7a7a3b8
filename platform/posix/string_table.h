// The string tables that an executable carries on POSIX: the same blocks as
// the Windows RT_STRING resource, generated at build time from the same .rc
// file and linked into the executable like a resource.
#pragma once

#include <cstdint>

namespace qov::platform {

struct StringTable {
  uint16_t language;  // a Windows language id: 1033 English, 2052 Chinese
  uint16_t block;     // the block number, as the resource would name it
  const char16_t* units;
  int32_t count;
};

extern const StringTable kStringTables[];
extern const int32_t kStringTableCount;

}  // namespace qov::platform
