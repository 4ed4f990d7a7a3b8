#pragma once

#include "base/text_buffer.h"

namespace qov {

// Replaces every %NAME% whose variable is defined with the variable's value,
// in one pass from left to right; substituted values are not scanned again.
// A reference to an undefined variable stays as written, and its closing
// '%' may open the next reference.
CTextBuffer expandEnvironment(const char* text);

}  // namespace qov
