#pragma once

#include "base/text_buffer.h"

namespace qov {

// Resolves a configured path. Absolute forms (a leading '\' or '/', or a
// drive letter and colon) stay as they are. A relative path is taken below
// the application home if that exists, else below the start directory if
// that exists, else below the application home. Nothing is normalised.
CTextBuffer resolveConfigPath(const CTextBuffer& path);

}  // namespace qov
