// Reading a jar's manifest (META-INF/MANIFEST.MF) as Java does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qov {

// The value of the main section's attribute name (compared without regard
// to ASCII case), continuation lines joined, the later of two; nothing when
// the section does not have it or a line is malformed, which makes the
// runtime refuse the manifest.
std::optional<std::string> mainAttribute(std::string_view manifest, std::string_view name);

}  // namespace qov
