/*
 * Windows separators, null device and side-file stem length.
 */
#include "platform/path.h"

namespace qov::platform {

const char kDirectorySeparator = '\\';
const char kClassPathSeparator = ';';
const char kNullDevice[] = "NUL";
const char kClassPathSplitters[] = ";";

// Drops the last four characters: 10 gives 6, and any length under 4 gives 0.
size_t sideFileStemLength(const char*, size_t length) { return length >= 4 ? length - 4 : 0; }

}  // namespace qov::platform
