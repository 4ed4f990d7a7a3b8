// Existence tests and directory listings.
#pragma once

#include <functional>

namespace qov::platform {

// True when some file or directory matches pattern. '*' and '?' in the
// last path component act as patterns, so such a path exists when anything
// in its directory matches; in the directories on the way they are ordinary
// characters. At most one directory is listed.
bool fileExists(const char* pattern);

// Calls visit with the name of each entry of directory (a directory text
// ending with the directory separator) and whether the entry is a
// directory, in the order the system lists them, until visit returns false.
// The entries may include "." and ".." (Windows lists neither for a drive
// root), so callers pass over those names themselves. A directory that
// cannot be listed has no entries.
void listDirectory(const char* directory, const std::function<bool(const char* name, bool isDirectory)>& visit);

}  // namespace qov::platform
