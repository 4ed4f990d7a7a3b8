/*
 * Writes and removes values below HKEY_LOCAL_MACHINE through the ANSI registry calls, throwing
 * std::runtime_error when a key cannot be created or a value cannot be written.
 */
#include "tests/jre/win32/machine_registry.h"

#include <windows.h>

#include <stdexcept>

namespace qov::test {

void writeMachineValue(const std::string& keyPath, const char* name, const std::string& bytes, bool binary) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    throw std::runtime_error("cannot create " + keyPath);
  }
  // REG_SZ counts the terminating zero, so "1.6" is stored as 4 bytes; binary data is stored
  // exactly as given.
  const DWORD size = DWORD(bytes.size() + (binary ? 0 : 1));
  const LONG status = RegSetValueExA(key, name, 0, binary ? REG_BINARY : REG_SZ,
                                     reinterpret_cast<const BYTE*>(bytes.c_str()), size);
  // The key is closed before a write failure is thrown.
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) throw std::runtime_error("cannot write " + keyPath);
}

// The status is ignored.
void deleteMachineKey(const std::string& keyPath) { RegDeleteTreeA(HKEY_LOCAL_MACHINE, keyPath.c_str()); }

}  // namespace qov::test
