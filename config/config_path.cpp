#include "config/config_path.h"

namespace qov {

// The Windows forms count on every system, so one configuration means the
// same everywhere. A relative path never falls back to the start directory
// by itself: whatever lies where the user happens to start the program from
// is nobody's choice.
std::string resolveConfigPath(const std::string& path, const std::string& applicationHome,
                              const std::string& startDirectory) {
  const char first = path.size() > 0 ? path[0] : '\0';
  const char second = path.size() > 1 ? path[1] : '\0';
  if (first == '\\' || first == '/' || second == ':') return path;
  if (first == '.' && (second == '\\' || second == '/')) return startDirectory + path.substr(2);
  return applicationHome + path;
}

}  // namespace qov
