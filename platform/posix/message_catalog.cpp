#include "platform/message_catalog.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/posix/string_table.h"

namespace qov::platform {
namespace {

constexpr uint16_t kEnglishUs = 1033;
constexpr uint16_t kChineseSimplified = 2052;

// The language the user's locale asks for: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty decides, as it does for every POSIX
// program's messages.
uint16_t requestedLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::strncmp(value, "zh", 2) == 0 ? kChineseSimplified : kEnglishUs;
  }
  return kEnglishUs;
}

}  // namespace

// A block missing in the requested language is taken in any language that
// has it, as the Windows resource lookup does.
bool findMessageBlock(uint16_t number, const char16_t*& units, int32_t& count) {
  const uint16_t language = requestedLanguage();
  const StringTable* found = nullptr;
  for (int32_t i = 0; i < kStringTableCount; ++i) {
    const StringTable& table = kStringTables[i];
    if (table.block != number) continue;
    if (table.language == language) {
      found = &table;
      break;
    }
    if (!found) found = &table;
  }
  if (!found) return false;
  units = found->units;
  count = found->count;
  return true;
}

}  // namespace qov::platform
