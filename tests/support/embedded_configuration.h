#pragma once

#include <string>
#include <string_view>

namespace qov::test {

// An executable file as the packager writes it, reduced to what the
// configuration reader looks at: a program image, then an archive end record
// whose comment is the embedded configuration text.
std::string executableWithConfiguration(std::string_view text);

}  // namespace qov::test
