#include "platform/path.h"

namespace qov::platform {

const char kDirectorySeparator = '\\';
const char kClassPathSeparator = ';';
const char kClassPathSplitters[] = ";";

}  // namespace qov::platform
