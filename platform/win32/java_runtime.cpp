#include "platform/java_runtime.h"

#include <windows.h>

#include <algorithm>

namespace qov::platform {

const char kRuntimeLibraryName[] = "jvm.dll";
const char* const kRuntimeHomeSubdirectories[] = {"", "bin\\", "jre\\bin\\", "..\\jre\\bin\\", nullptr};

namespace {

// Reads one value of a key below HKEY_LOCAL_MACHINE into a buffer of
// MAX_PATH bytes, whatever its registry type. A value that fills the buffer
// without a terminating zero is cut at the buffer's end; a longer one fails.
bool readMachineValue(const std::string& keyPath, const char* valueName, std::string& text) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char buffer[MAX_PATH];
  DWORD size = sizeof buffer;
  const LONG status = RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  const char* begin = buffer;
  text.assign(begin, std::find(begin, begin + std::min<DWORD>(size, sizeof buffer), '\0'));
  return true;
}

}  // namespace

std::string registeredRuntimeLibrary(const char* keyPath) {
  std::string version;
  std::string library;
  if (!readMachineValue(keyPath, "CurrentVersion", version)) return std::string();
  if (!readMachineValue(std::string(keyPath) + '\\' + version, "RuntimeLib", library)) return std::string();
  return library;
}

}  // namespace qov::platform
