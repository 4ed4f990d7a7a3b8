// Narrow text is UTF-8 here.
#include "platform/text_encoding.h"

namespace qov::platform {

// Sizing with a null out, results and failures are exactly those of utf8FromUtf16.
int32_t narrowFromUtf16(const char16_t* units, int32_t n, char* out, int32_t outSize) {
  return utf8FromUtf16(units, n, out, outSize);
}

// Likewise utf16FromUtf8, including n = -1 converting through the terminator.
int32_t utf16FromNarrow(const char* text, int32_t n, char16_t* out, int32_t outSize) {
  return utf16FromUtf8(text, n, out, outSize);
}

}  // namespace qov::platform
