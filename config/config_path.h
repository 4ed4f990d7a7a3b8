#pragma once

#include <string>

namespace qov {

// Resolves a configured path. Absolute forms (a leading '\' or '/', or a
// drive letter and colon) stay as they are. A path that begins with ".\" or
// "./" is taken below startDirectory, the rest below applicationHome,
// whether or not it exists there; both directories end with their
// separator. Nothing else is normalised.
std::string resolveConfigPath(const std::string& path, const std::string& applicationHome,
                              const std::string& startDirectory);

}  // namespace qov
