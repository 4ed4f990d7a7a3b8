/*
 * Converts text between UTF-16 and the system ANSI code page through Win32; a null out buffer
 * passes size zero, so the call returns the length required.
 */
#include "platform/text_encoding.h"

#include <windows.h>

namespace qov::platform {

int32_t narrowFromUtf16(const char16_t* units, int32_t n, char* out, int32_t outSize) {
  return WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(units), n, out, out ? outSize : 0,
                             nullptr, nullptr);
}

int32_t utf16FromNarrow(const char* text, int32_t n, char16_t* out, int32_t outSize) {
  return MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, n, reinterpret_cast<wchar_t*>(out), out ? outSize : 0);
}

}  // namespace qov::platform
