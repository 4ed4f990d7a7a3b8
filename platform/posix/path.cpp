#include "platform/path.h"

#include <string_view>

namespace qov::platform {

const char kDirectorySeparator = '/';
const char kClassPathSeparator = ':';
// Configurations written for Windows separate entries with ';', so both split.
const char kClassPathSplitters[] = ";:";

size_t sideFileStemLength(const char* exePath, size_t length) {
  const std::string_view path(exePath, length);
  const size_t nameStart = path.rfind('/') + 1;  // 0 when there is no slash
  const size_t dot = path.rfind('.');
  // A leading dot starts a hidden file's name, not an extension.
  return dot != std::string_view::npos && dot > nameStart ? dot : length;
}

}  // namespace qov::platform
