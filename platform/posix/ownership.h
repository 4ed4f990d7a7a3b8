// Who could have written a file or folder, by its status: the one rule for
// the side file and the user's cache. Used by the POSIX implementations only.
#pragma once

#include <sys/stat.h>

#include <string>

namespace qov::platform::posix {

// True when only its owner could have written it and that owner is root,
// the user running this process or the owner of trustedPath (none when
// null); otherwise false, with why someone else could have in failure.
// Anything writable by its group or by everyone is open to others.
[[nodiscard]] bool writersTrusted(const struct stat& info, const char* trustedPath, std::string& failure);

}  // namespace qov::platform::posix
