#include "config/config_path.h"

namespace qov {

// The Windows forms count on every system, so one configuration means the
// same everywhere. A relative path never falls back to the start directory
// by itself: whatever lies where the user happens to start the program from
// is nobody's choice.
CTextBuffer resolveConfigPath(const CTextBuffer& path, const CTextBuffer& applicationHome,
                              const CTextBuffer& startDirectory) {
  const char first = path.charAt(0, '\0');
  const char second = path.charAt(1, '\0');
  if (first == '\\' || first == '/' || second == ':') return path;
  if (first == '.' && (second == '\\' || second == '/')) return concat(startDirectory, path.mid(2));
  return concat(applicationHome, path);
}

}  // namespace qov
