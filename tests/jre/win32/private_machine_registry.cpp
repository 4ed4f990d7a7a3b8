/*
 * Gives a test its own HKEY_LOCAL_MACHINE. The constructor creates a key named after the process
 * below HKEY_CURRENT_USER and overrides the predefined handle with it. write and remove act on
 * that key directly, and the destructor undoes the override and deletes the key. A process-wide
 * flag admits one instance at a time.
 */
#include "tests/jre/win32/private_machine_registry.h"

#include <atomic>
#include <stdexcept>

namespace qov::test {
namespace {

constexpr char kTestsKey[] = "Software\\qov-tests";
// True while an instance holds the redirection; the constructor claims it with an atomic exchange.
std::atomic<bool> g_redirected{false};

}  // namespace

PrivateMachineRegistry::PrivateMachineRegistry()
    : m_path(std::string(kTestsKey) + "\\machine-" + std::to_string(GetCurrentProcessId())) {
  if (g_redirected.exchange(true)) throw std::logic_error("HKEY_LOCAL_MACHINE is redirected already");
  RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());  // left over by a process that ended early
  if (RegCreateKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_root, nullptr) !=
      ERROR_SUCCESS) {
    // Release the claim before throwing so a later instance can try again.
    g_redirected = false;
    throw std::runtime_error("cannot create HKEY_CURRENT_USER\\" + m_path);
  }
  // From here on, this process's HKEY_LOCAL_MACHINE opens m_root.
  if (RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_root) != ERROR_SUCCESS) {
    RegCloseKey(m_root);
    RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());
    g_redirected = false;
    throw std::runtime_error("cannot redirect HKEY_LOCAL_MACHINE");
  }
}

PrivateMachineRegistry::~PrivateMachineRegistry() {
  // Null restores the normal mapping before the key behind it is closed and deleted.
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegCloseKey(m_root);
  RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, kTestsKey);  // only when no other process's key is left in it
  g_redirected = false;
}

// Writes go to the private key itself, not through the redirection.
void PrivateMachineRegistry::write(const std::string& keyPath, const char* name, const std::string& bytes,
                                   bool binary) {
  HKEY key;
  if (RegCreateKeyExA(m_root, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot create " + keyPath);
  }
  // REG_SZ includes the terminating zero, as in writeMachineValue.
  const DWORD size = DWORD(bytes.size() + (binary ? 0 : 1));
  const LONG status = RegSetValueExA(key, name, 0, binary ? REG_BINARY : REG_SZ,
                                     reinterpret_cast<const BYTE*>(bytes.c_str()), size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) throw std::runtime_error("cannot write " + keyPath);
}

void PrivateMachineRegistry::remove(const std::string& keyPath) { RegDeleteTreeA(m_root, keyPath.c_str()); }

}  // namespace qov::test
