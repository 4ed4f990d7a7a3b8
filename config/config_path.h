#pragma once

#include "base/text_buffer.h"

namespace qov {

// Resolves a configured path. Absolute forms (a leading '\' or '/', or a
// drive letter and colon) stay as they are. A relative path is taken below
// applicationHome if that exists, else below startDirectory if that exists,
// else below applicationHome; both directories end with their separator.
// Nothing is normalised.
CTextBuffer resolveConfigPath(const CTextBuffer& path, const CTextBuffer& applicationHome,
                              const CTextBuffer& startDirectory);

}  // namespace qov
