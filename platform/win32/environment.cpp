// The process's environment block, not the C runtime's copy of it: only the
// block can hold a variable whose value is empty, and the launcher treats
// such a variable as defined.
#include "platform/environment.h"

#include <windows.h>

namespace qov::platform {

std::optional<std::string> environmentVariable(const char* name) {
  for (;;) {
    // With no buffer the size needed includes the terminating zero, so a
    // defined variable never reports 0.
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::string value(needed, '\0');
    const DWORD n = GetEnvironmentVariableA(name, value.data(), needed);
    if (n < needed) {
      value.resize(n);
      return value;
    }
    // The variable grew in between; ask again.
  }
}

}  // namespace qov::platform
