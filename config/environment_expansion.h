#pragma once

#include <string>
#include <string_view>

namespace qov {

// Replaces every %NAME% whose variable is defined with the variable's value,
// in one pass from left to right; substituted values are not scanned again.
// A reference to an undefined variable stays as written, and its closing
// '%' may open the next reference.
std::string expandEnvironment(std::string_view text);

}  // namespace qov
