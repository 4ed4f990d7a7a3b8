#include "platform/path.h"

#include <algorithm>
#include <string_view>

namespace qov::platform {

const char kDirectorySeparator = '/';
const char kClassPathSeparator = ':';
// Configurations written for Windows separate entries with ';', so both split.
const char kNullDevice[] = "/dev/null";
const char kClassPathSplitters[] = ";:";

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Only something that looks like an extension goes: version numbers and other
// dotted parts of a name ("hello-1.0", "app.v2") stay.
size_t sideFileStemLength(const char* exePath, size_t length) {
  const std::string_view path(exePath, length);
  const size_t nameStart = path.rfind('/') + 1;  // 0 when there is no slash
  const size_t dot = path.rfind('.');
  // A leading dot starts a hidden file's name, not an extension.
  if (dot == std::string_view::npos || dot <= nameStart) return length;
  const std::string_view extension = path.substr(dot + 1);
  const bool replaced = !extension.empty() && extension.size() <= 4 &&
                        std::all_of(extension.begin(), extension.end(), isAsciiLetter);
  return replaced ? dot : length;
}

}  // namespace qov::platform
