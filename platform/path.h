// How this system spells paths and class paths. Directory texts end with
// the directory separator; a class path joins its entries with the class-path
// separator.
#pragma once

#include <cstddef>

namespace qov::platform {

extern const char kDirectorySeparator;
extern const char kClassPathSeparator;
// A configured class-path value is split at each of these characters.
extern const char kClassPathSplitters[];

// How much of the executable's path names its side configuration files
// (that part followed by ".cfg" or ".config"). Windows replaces the last
// four characters, the ".exe"; elsewhere executables seldom have an
// extension, so the file name's extension goes if it has one and otherwise
// the whole path stays: "app" reads "app.cfg".
size_t sideFileStemLength(const char* exePath, size_t length);

}  // namespace qov::platform
