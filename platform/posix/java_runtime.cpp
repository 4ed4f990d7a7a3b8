// No registry here. The system's Java is what a Linux user calls so: the
// java command on PATH, whose links lead into the runtime's home; else the
// distribution's default-java link. Nothing records IBM's runtimes.
#include "platform/java_runtime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/posix/architecture.h"

namespace qov::platform {

const char kRuntimeLibraryName[] = "libjvm.so";
const char kSplashScreenLibraryName[] = "libsplashscreen.so";
const char* const kRuntimeHomeSubdirectories[] = {"", "lib/", "jre/lib/", "../jre/lib/", kJava8LibraryFolder, nullptr};

namespace {

// The folders below a runtime's home that hold its library: the current
// layout, then the layout of runtimes that kept a jre/ directory.
const char* const kLibraryFoldersBelowHome[] = {"lib/", kJava8LibraryFolder};
constexpr char kServerLibrary[] = "server/libjvm.so";
const char kDefaultJavaHome[] = "/usr/lib/jvm/default-java/";

// The file the shell runs for program: the first executable regular file of
// that name in the absolute directories of PATH. An empty or relative
// element would name a folder below wherever the program was started, where
// anyone may have put a java of their own, so those are passed over.
std::string findOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return std::string();
  std::string_view rest(path);
  for (;;) {
    const size_t colon = rest.find(':');
    const std::string_view element = rest.substr(0, colon);
    if (!element.empty() && element.front() == '/') {
      const std::string candidate = std::string(element).append("/").append(program);
      struct stat info;
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) return std::string();
    rest.remove_prefix(colon + 1);
  }
}

// The home of the runtime that the java command belongs to: the directory
// above the one that holds the command once every link is resolved.
std::string homeOfJavaOnPath() {
  const std::string java = findOnPath("java");
  if (java.empty()) return std::string();
  char* real = realpath(java.c_str(), nullptr);
  if (!real) return std::string();
  const std::string resolved(real);
  std::free(real);
  const size_t commandSlash = resolved.rfind('/');
  if (commandSlash == std::string::npos || commandSlash == 0) return std::string();
  const size_t binSlash = resolved.rfind('/', commandSlash - 1);
  if (binSlash == std::string::npos) return std::string();
  return resolved.substr(0, binSlash + 1);
}

void addLibrariesBelow(const std::string& home, const std::string& recordedBy, std::vector<CRecordedRuntime>& runtimes) {
  for (const char* folder : kLibraryFoldersBelowHome) runtimes.push_back({recordedBy, home + folder + kServerLibrary});
}

}  // namespace

std::vector<CRecordedRuntime> recordedRuntimes(RuntimeRecord record) {
  std::vector<CRecordedRuntime> runtimes;
  if (record != RuntimeRecord::kSystemJava) return runtimes;
  const std::string home = homeOfJavaOnPath();
  if (!home.empty()) addLibrariesBelow(home, "the java command on PATH", runtimes);
  addLibrariesBelow(kDefaultJavaHome, "the default-java link", runtimes);
  return runtimes;
}

}  // namespace qov::platform
