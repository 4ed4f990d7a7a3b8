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
// A path that names nothing a class could come from: the class path's only
// element when nothing else may be on it (an empty class path would mean the
// current directory to some runtimes).
extern const char kNullDevice[];

// How much of the executable's path names its side configuration files
// (that part followed by ".cfg" or ".config"). Windows replaces the last
// four characters, the ".exe". Elsewhere executables seldom have an
// extension: one of 1 to 4 ASCII letters after the file name's last dot (not
// a leading dot) goes, and otherwise the whole path stays. So "tool.exe" and
// "tool.sh" read "tool.cfg", while "app", "hello-1.0" and "app.v2" read
// "app.cfg", "hello-1.0.cfg" and "app.v2.cfg".
size_t sideFileStemLength(const char* exePath, size_t length);

}  // namespace qov::platform
