// How this system spells paths and class paths. Directory texts end with
// the directory separator; a class path joins its entries with the class-path
// separator.
#pragma once

namespace qov::platform {

extern const char kDirectorySeparator;
extern const char kClassPathSeparator;
// A configured class-path value is split at each of these characters.
extern const char kClassPathSplitters[];

}  // namespace qov::platform
