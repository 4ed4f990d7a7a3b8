// What a package holds, read back the way the launcher reads it.
#pragma once

#include <cstdio>

namespace qov {

// Prints the configuration text (one setting a line) and every entry with
// its size to out. Throws CPackError when path is no package.
void listPackage(const char* path, std::FILE* out);

}  // namespace qov
