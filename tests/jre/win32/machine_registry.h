// Test-only writes below HKEY_LOCAL_MACHINE.
#pragma once

#include <string>

namespace qov::test {

// Writes a value, creating the key; REG_SZ values get their terminating
// zero, REG_BINARY ones exactly the bytes given.
void writeMachineValue(const std::string& keyPath, const char* name, const std::string& bytes, bool binary = false);
// Removes the key with everything below it; a missing key is fine.
void deleteMachineKey(const std::string& keyPath);

}  // namespace qov::test
