#pragma once

#include "base/text_buffer.h"

namespace qov {

// Resolves a configured path. Absolute forms (a leading '\' or '/', or a
// drive letter and colon) stay as they are. A path that begins with ".\" or
// "./" is taken below startDirectory, the rest below applicationHome,
// whether or not it exists there; both directories end with their
// separator. Nothing else is normalised.
CTextBuffer resolveConfigPath(const CTextBuffer& path, const CTextBuffer& applicationHome,
                              const CTextBuffer& startDirectory);

}  // namespace qov
