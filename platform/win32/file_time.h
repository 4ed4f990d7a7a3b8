// Windows file times as the launcher counts them. Used by the Win32
// implementations only.
#pragma once

#include <windows.h>

#include <cstdint>

namespace qov::platform::win32 {

// FILETIME counts 100 ns from 1601; 11644473600 seconds lie before 1970.
inline int64_t ticksOf(const FILETIME& time) { return (int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }
inline int64_t secondsSince1970(const FILETIME& time) { return ticksOf(time) / 10000000 - 11644473600LL; }

}  // namespace qov::platform::win32
