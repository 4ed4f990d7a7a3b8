#include "platform/process.h"

#include <windows.h>

#include <vector>

namespace qov::platform {

std::string executablePath() {
  // Grow the buffer until the path fits: paths may exceed MAX_PATH.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), DWORD(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return std::string(buffer.data(), n);
    if (buffer.size() >= 32768) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

std::string currentDirectory() {
  const DWORD needed = GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) return std::string();
  std::vector<char> buffer(needed);
  const DWORD n = GetCurrentDirectoryA(needed, buffer.data());
  if (n == 0 || n >= needed) return std::string();
  return std::string(buffer.data(), n);
}

uint32_t processId() { return uint32_t(GetCurrentProcessId()); }

}  // namespace qov::platform
