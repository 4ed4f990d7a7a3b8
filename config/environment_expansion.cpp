#include "config/environment_expansion.h"

#include <cstring>
#include <string>

#include "platform/environment.h"

namespace qov {

CTextBuffer expandEnvironment(const char* text) {
  CTextBuffer result;
  if (!text) return result;
  const char* copied = text;  // everything before this is in result
  const char* search = text;  // where the next reference may open
  for (;;) {
    const char* open = std::strchr(search, '%');
    if (!open) break;
    const char* close = std::strchr(open + 1, '%');
    if (!close) break;
    const std::string name(open + 1, close);
    if (const auto value = platform::environmentVariable(name.c_str())) {
      result.append(copied, int32_t(open - copied));
      result.append(value->data(), int32_t(value->size()));
      copied = search = close + 1;
    } else {
      search = close;
    }
  }
  result.append(copied, -1);
  return result;
}

}  // namespace qov
