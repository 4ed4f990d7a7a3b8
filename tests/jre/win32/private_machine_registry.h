// HKEY_LOCAL_MACHINE redirected, for this process, to a fresh key of the
// test's own below HKEY_CURRENT_USER, removed again at the end: the tests
// write runtime records there and never touch the machine's keys.
#pragma once

#include <windows.h>

#include <string>

namespace qov::test {

class PrivateMachineRegistry {
public:
  // Throws when the redirection cannot be made; one at a time per process.
  PrivateMachineRegistry();
  ~PrivateMachineRegistry();
  PrivateMachineRegistry(const PrivateMachineRegistry&) = delete;
  PrivateMachineRegistry& operator=(const PrivateMachineRegistry&) = delete;

  // Writes a value below the private key, creating keyPath (as it would
  // read below HKEY_LOCAL_MACHINE); REG_SZ values get their terminating zero,
  // REG_BINARY ones exactly the bytes given.
  void write(const std::string& keyPath, const char* name, const std::string& bytes, bool binary = false);
  // Removes keyPath with everything below it; a missing key is fine.
  void remove(const std::string& keyPath);

private:
  std::string m_path;  // below HKEY_CURRENT_USER
  HKEY m_root = nullptr;
};

}  // namespace qov::test
