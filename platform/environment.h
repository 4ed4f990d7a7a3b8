// The process environment.
#pragma once

#include <optional>
#include <string>

namespace qov::platform {

// The value of the variable name; no value when it is not defined (or its
// value cannot be read whole). A variable defined as the empty text gives
// the empty string.
std::optional<std::string> environmentVariable(const char* name);

}  // namespace qov::platform
