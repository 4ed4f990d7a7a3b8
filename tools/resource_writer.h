// Adds an icon, version details and the application manifest to a Windows
// launcher image as resources, keeping those it carries (the message string
// tables) byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/icon_file.h"

namespace qov {

// The image of size bytes with the icon's images (none: no icon), the
// version texts (none: no version resource) and the manifest added; the
// manifest takes the place of any the image carries. The new resource
// directory goes into a section appended to the image; nothing in front of
// it moves. Throws CPackError, naming the image by name, when it is no PE
// image, its resources are damaged or its headers have no room left.
std::vector<uint8_t> addResources(const uint8_t* image, size_t size, const std::string& name,
                                  const std::vector<CIconImage>& icon,
                                  const std::vector<std::pair<std::string, std::string>>& versionTexts,
                                  const std::string& manifest);

}  // namespace qov
