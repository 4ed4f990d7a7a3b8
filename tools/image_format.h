// Telling the image formats a package carries apart by the signature their
// files begin with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qov {

// The file extension of the format that data begins as: "png", "gif" or
// "jpg"; null for anything else.
const char* imageFormat(const uint8_t* data, size_t size);

}  // namespace qov
