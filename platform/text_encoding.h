// Conversions between the launcher's narrow text and UTF-16. Narrow text is
// the ANSI code page on Windows and UTF-8 elsewhere.
#pragma once

#include <cstdint>

namespace qov::platform {

// Converts n UTF-16 units (no terminator needed) to narrow text. With a null
// out, returns the number of bytes needed; otherwise writes into out (room
// for outSize bytes) and returns the bytes written. 0 on failure or when out
// is too small. Unrepresentable characters become the default character.
int32_t narrowFromUtf16(const char16_t* units, int32_t n, char* out, int32_t outSize);

// Converts narrow text of n bytes to UTF-16; n = -1 converts up to and
// including the terminating zero. Results as for narrowFromUtf16, in units.
int32_t utf16FromNarrow(const char* text, int32_t n, char16_t* out, int32_t outSize);

// The same two conversions for UTF-8, on every system: ZIP entry names are
// UTF-8 whatever the system's narrow text is.
int32_t utf8FromUtf16(const char16_t* units, int32_t n, char* out, int32_t outSize);
int32_t utf16FromUtf8(const char* text, int32_t n, char16_t* out, int32_t outSize);

}  // namespace qov::platform
