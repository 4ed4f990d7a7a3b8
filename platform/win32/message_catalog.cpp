#include "platform/message_catalog.h"

#include <windows.h>

namespace qov::platform {

// No language is asked for: FindResourceA picks the one the system prefers.
bool findMessageBlock(uint16_t number, const char16_t*& units, int32_t& count) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC block = FindResourceA(module, MAKEINTRESOURCEA(number), RT_STRING);
  if (!block) return false;
  const DWORD size = SizeofResource(module, block);
  HGLOBAL loaded = LoadResource(module, block);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  units = static_cast<const char16_t*>(data);
  count = data ? int32_t(size / 2) : 0;
  return true;
}

}  // namespace qov::platform
