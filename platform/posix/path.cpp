#include "platform/path.h"

namespace qov::platform {

const char kDirectorySeparator = '/';
const char kClassPathSeparator = ':';
// Configurations written for Windows separate entries with ';', so both split.
const char kClassPathSplitters[] = ";:";

}  // namespace qov::platform
