// The version resource: the details a file's properties show for a program
// (description, product, company, versions, copyright, original name).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qov {

// The texts it can carry, in the order it carries them.
constexpr int kVersionInfoKeyCount = 7;
extern const char* const kVersionInfoKeys[kVersionInfoKeyCount];

// The numeric form of a version text: up to four numbers of 0 to 65535
// separated by points ("1.2.3" gives 1, 2, 3, 0); false for any other text.
bool readNumericVersion(const std::string& text, uint16_t (&parts)[4]);

// The resource (one string table in US English, Unicode) for the given
// (key, text) pairs, keys from kVersionInfoKeys, texts in the system's narrow
// encoding. The numeric file and product versions come from the FileVersion
// and ProductVersion texts where those read as numbers, else they are 0.
// Throws CPackError when the texts are too long for the resource.
std::vector<uint8_t> versionResource(const std::vector<std::pair<std::string, std::string>>& texts);

}  // namespace qov
