// Reading a jar's manifest (META-INF/MANIFEST.MF) as Java does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qov {

constexpr char kManifestName[] = "META-INF/MANIFEST.MF";
// A manifest larger than this is not read for the attributes the launcher
// looks for; no real jar's comes near it.
constexpr uint32_t kMaxManifestSize = 1u << 20;

// The value of the main section's attribute name (compared without regard
// to ASCII case), continuation lines joined, the later of two; nothing when
// the section does not have it or a line is malformed, which makes the
// runtime refuse the manifest.
std::optional<std::string> mainAttribute(std::string_view manifest, std::string_view name);

}  // namespace qov
