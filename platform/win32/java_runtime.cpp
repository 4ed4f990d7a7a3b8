// Runtimes record themselves below HKEY_LOCAL_MACHINE, in the registry view
// of this process: a 32-bit launcher on 64-bit Windows reads the 32-bit
// view, where 32-bit runtimes write.
#include "platform/java_runtime.h"

#include <windows.h>

#include <algorithm>

namespace qov::platform {

const char kRuntimeLibraryName[] = "jvm.dll";
const char kSplashScreenLibraryName[] = "splashscreen.dll";
const char* const kRuntimeHomeSubdirectories[] = {"", "bin\\", "jre\\bin\\", "..\\jre\\bin\\", nullptr};

namespace {

// How a vendor key names the library of its current version: runtimes up to
// version 8 write "RuntimeLib" only; later ones may write just "JavaHome".
enum class KeyLayout { kRuntimeLibOnly, kRuntimeLibOrJavaHome };

struct VendorKey {
  const char* path;
  KeyLayout layout;
};

const VendorKey kSystemJavaKeys[] = {
    {"SOFTWARE\\JavaSoft\\Java Runtime Environment", KeyLayout::kRuntimeLibOnly},
    {"SOFTWARE\\JavaSoft\\JDK", KeyLayout::kRuntimeLibOrJavaHome},
    {"SOFTWARE\\JavaSoft\\JRE", KeyLayout::kRuntimeLibOrJavaHome},
};
const VendorKey kIbmJavaKeys[] = {
    {"SOFTWARE\\IBM\\Java2 Runtime Environment", KeyLayout::kRuntimeLibOnly},
};

// The libraries below a "JavaHome", in order of preference.
const char* const kLibrariesBelowJavaHome[] = {"bin\\server\\jvm.dll", "bin\\client\\jvm.dll"};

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

// The libraries that the current version under one vendor key names.
void addRecordedLibraries(const VendorKey& vendor, std::vector<CRecordedRuntime>& runtimes) {
  std::string version;
  if (!readMachineValue(vendor.path, "CurrentVersion", version)) return;
  const std::string versionKey = std::string(vendor.path) + '\\' + version;
  const std::string where = "HKEY_LOCAL_MACHINE\\" + versionKey;
  std::string value;
  if (readMachineValue(versionKey, "RuntimeLib", value)) {
    runtimes.push_back({where + " RuntimeLib", value});
  } else if (vendor.layout == KeyLayout::kRuntimeLibOrJavaHome && readMachineValue(versionKey, "JavaHome", value) &&
             !value.empty()) {
    if (value.back() != '\\' && value.back() != '/') value += '\\';
    for (const char* below : kLibrariesBelowJavaHome) runtimes.push_back({where + " JavaHome", value + below});
  }
}

}  // namespace

std::vector<CRecordedRuntime> recordedRuntimes(RuntimeRecord record) {
  std::vector<CRecordedRuntime> runtimes;
  if (record == RuntimeRecord::kSystemJava) {
    for (const VendorKey& key : kSystemJavaKeys) addRecordedLibraries(key, runtimes);
  } else {
    for (const VendorKey& key : kIbmJavaKeys) addRecordedLibraries(key, runtimes);
  }
  return runtimes;
}

}  // namespace qov::platform
