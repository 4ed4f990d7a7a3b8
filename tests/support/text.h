// The launcher's texts as std::string, which GoogleTest compares and prints.
#pragma once

#include <string>

#include "base/buffer.h"

namespace qov::test {

inline std::string text(const CSpan<char>& t) { return std::string(t.data(), size_t(t.length())); }
inline std::string text(const CSpan<uint8_t>& t) {
  return std::string(reinterpret_cast<const char*>(t.data()), size_t(t.length()));
}

}  // namespace qov::test
