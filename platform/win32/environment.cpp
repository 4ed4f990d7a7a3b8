// The process's environment block, not the C runtime's copy of it: only the
// block can hold a variable whose value is empty, and the launcher treats
// such a variable as defined.
#include "platform/environment.h"

#include <windows.h>

#include <algorithm>

namespace qov::platform {

std::optional<std::string> environmentVariable(const char* name) {
  // With no buffer the size needed includes the terminating zero, so a
  // defined variable never reports 0. In a double-byte code page that answer
  // may count UTF-16 units rather than bytes (Wine's does), so start with
  // twice as much.
  const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
  if (needed == 0) return std::nullopt;
  DWORD size = 2 * needed;
  // A value that keeps outgrowing the buffer (changed in between, or a size
  // answer that stays too small) is given up after a few tries.
  for (int tries = 0; tries < 4; ++tries) {
    std::string value(size, '\0');
    const DWORD n = GetEnvironmentVariableA(name, value.data(), size);
    if (n < size) {
      value.resize(n);
      return value;
    }
    size = std::max(n + 1, 2 * size);
  }
  return std::nullopt;
}

}  // namespace qov::platform
