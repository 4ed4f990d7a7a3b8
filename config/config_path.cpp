#include "config/config_path.h"

#include "platform/directory.h"

namespace qov {

// The Windows forms count as absolute on every system, so one configuration
// means the same everywhere.
CTextBuffer resolveConfigPath(const CTextBuffer& path, const CTextBuffer& applicationHome,
                              const CTextBuffer& startDirectory) {
  const char first = path.charAt(0, '\0');
  if (first == '\\' || first == '/' || path.charAt(1, '\0') == ':') return path;
  CTextBuffer belowHome = concat(applicationHome, path);
  if (platform::fileExists(belowHome.c_str())) return belowHome;
  CTextBuffer belowStart = concat(startDirectory, path);
  if (platform::fileExists(belowStart.c_str())) return belowStart;
  return belowHome;
}

}  // namespace qov
