#include "jre/jvm_library_search.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "config/config_path.h"
#include "config/environment_expansion.h"
#include "platform/directory.h"
#include "platform/environment.h"
#include "platform/java_runtime.h"
#include "platform/path.h"

namespace qov {
namespace {

constexpr char kDefaultOrder[] = "csie";

// The "jvmdll" value names the library file itself; a relative one is
// looked for next to the executable, then in the start directory.
CTextBuffer configuredLibrary(const CLauncherConfig& config) {
  const CTextBuffer value = expandEnvironment(config.getValue("jvmdll", false).c_str());
  if (value.empty()) return CTextBuffer();
  CTextBuffer library = resolveConfigPath(value);
  return platform::fileExists(library.c_str()) ? library : CTextBuffer();
}

// The library directly in directory, else in the first child directory (in
// listing order) that holds it: a runtime keeps it in a directory such as
// server/ or client/.
CTextBuffer libraryInOrBelow(const CTextBuffer& directory) {
  CTextBuffer library = concat(directory, platform::kRuntimeLibraryName);
  if (platform::fileExists(library.c_str())) return library;
  CTextBuffer found;
  platform::listDirectory(directory.c_str(), [&](const char* name, bool isDirectory) {
    if (!isDirectory || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return true;
    CTextBuffer candidate = concat(directory, name);
    candidate.append(platform::kDirectorySeparator);
    candidate.append(platform::kRuntimeLibraryName, -1);
    if (!platform::fileExists(candidate.c_str())) return true;
    found = std::move(candidate);
    return false;
  });
  return found;
}

}  // namespace

CTextBuffer findJvmLibrary(const CLauncherConfig& config) {
  CTextBuffer order = config.getValue("jre_order", false);
  for (char& c : order) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (std::none_of(order.begin(), order.end(), isOrderLetter)) order.assign(kDefaultOrder);
  // Other characters are passed over; a repeated letter runs its method again.
  for (const char letter : order) {
    CTextBuffer found;
    switch (letter) {
      case 'c':
        found = configuredLibrary(config);
        break;
      case 's':
        found = queryRegistryRuntime(CTextBuffer(platform::kJavaSoftRuntimeKey));
        break;
      case 'i':
        found = queryRegistryRuntime(CTextBuffer(platform::kIbmRuntimeKey));
        break;
      case 'e':
        found = searchHomeVariables();
        break;
      default:
        break;
    }
    if (!found.empty()) return found;
  }
  return CTextBuffer();
}

CTextBuffer queryRegistryRuntime(const CTextBuffer& keyPath) {
  const std::string library = platform::registeredRuntimeLibrary(keyPath.c_str());
  if (library.empty() || !platform::fileExists(library.c_str())) return CTextBuffer();
  return CTextBuffer(library.c_str());
}

CTextBuffer searchHomeVariables() {
  for (const char* name : {"JRE_HOME", "JAVA_HOME"}) {
    const auto value = platform::environmentVariable(name);
    if (!value || value->empty()) continue;
    CTextBuffer home(value->data(), int32_t(value->size()));
    if (value->back() != '\\' && value->back() != '/') home.append(platform::kDirectorySeparator);
    for (const char* const* below = platform::kRuntimeHomeSubdirectories; *below; ++below) {
      CTextBuffer library = libraryInOrBelow(concat(home, *below));
      if (!library.empty()) return library;
    }
  }
  return CTextBuffer();
}

bool isOrderLetter(char c) { return containsChar(kDefaultOrder, c); }

}  // namespace qov
