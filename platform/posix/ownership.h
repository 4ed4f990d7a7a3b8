// Who could have written a file or folder, by its status: the one rule for
// the side file and the user's cache. Used by the POSIX implementations only.
#pragma once

#include <sys/stat.h>

#include <string>

namespace qov::platform::posix {

// Empty when only its owner could have written it and that owner is root,
// the user running this process or the owner of trustedPath (none when
// null); otherwise why someone else could have. Anything writable by its
// group or by everyone is open to others.
std::string writableByOthers(const struct stat& info, const char* trustedPath);

}  // namespace qov::platform::posix
