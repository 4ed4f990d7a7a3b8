// libFuzzer target: any side text and embedded text read as launch
// settings, %NAME% expanded, the class path assembled and paths resolved;
// what must always hold is checked, not only that nothing breaks.
//
// Input: one byte of switches, two bytes (little-endian) for the side text's
// length, the side text, then the embedded text.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "config/config_path.h"
#include "config/environment_expansion.h"
#include "config/launch_settings.h"
#include "platform/path.h"

namespace {

using namespace qov;

enum Switch : uint8_t {
  kSideFile = 1,       // write the side file
  kClassPathSet = 2,   // CLASSPATH is the side text's first line
  kClassPathEmpty = 4, // CLASSPATH is defined and empty (when not set above)
  kClassPath2 = 8,     // CLASS_PATH holds empty elements
};

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "config_fuzz: %s\n", what);
    std::abort();
  }
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

void setVariable(const char* name, const std::string* value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// No element of the class path may be empty: the runtime would read it as
// the current directory.
void checkClassPath(const std::string& classPath) {
  const std::string_view text(classPath);
  check(!text.empty(), "an empty class path");
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(platform::kClassPathSeparator, start);
    check((end == std::string_view::npos ? text.size() : end) > start, "an empty class-path element");
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// A relative path lands below the application's folder, or below the start
// directory when it asks for it with "./".
void checkResolved(const std::string& path, const CLaunchSettings& settings) {
  const std::string resolved = resolveConfigPath(path, settings.applicationHome, settings.startDirectory);
  const char first = path.size() > 0 ? path[0] : '\0';
  const char second = path.size() > 1 ? path[1] : '\0';
  if (first == '/' || first == '\\' || second == ':') {
    check(resolved == path, "an absolute path changed");
    return;
  }
  const bool explicitStart = first == '.' && (second == '/' || second == '\\');
  const std::string& base = explicitStart ? settings.startDirectory : settings.applicationHome;
  check(resolved.compare(0, base.size(), base) == 0, "a relative path left its directory");
}

struct Scratch {
  Scratch() {
    // In memory where the system offers it: on a disk, writing the two files
    // of every input took four fifths of the time.
    namespace fs = std::filesystem;
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "qov-config-fuzz-XXXXXX").string();
    directory = mkdtemp(pattern.data());
    exe = directory + "/app";
    writeFile(exe, "MZ");
    side = directory + "/app.cfg";
    setenv("QOV_FUZZ_A", "a:b", 1);
    setenv("QOV_FUZZ_EMPTY", "", 1);
    setenv("QOV_FUZZ_DOT", "./x", 1);
    unsetenv("QOV_TRACE");
  }
  ~Scratch() { std::filesystem::remove_all(directory); }
  std::string directory;
  std::string exe;
  std::string side;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  if (size < 3) return 0;
  const uint8_t switches = data[0];
  const size_t sideLength = std::min<size_t>(data[1] | size_t(data[2]) << 8, size - 3);
  const std::string side(reinterpret_cast<const char*>(data + 3), sideLength);
  const std::string_view embedded(reinterpret_cast<const char*>(data + 3 + sideLength), size - 3 - sideLength);

  std::filesystem::remove(scratch.side);
  if (switches & kSideFile) writeFile(scratch.side, side);
  const std::string firstLine = side.substr(0, side.find_first_of("\r\n"));
  const std::string empty;
  const std::string emptyElements = "::x::";
  setVariable("CLASSPATH", switches & kClassPathSet ? &firstLine : switches & kClassPathEmpty ? &empty : nullptr);
  setVariable("CLASS_PATH", switches & kClassPath2 ? &emptyElements : nullptr);

  const CLaunchSettings settings = readLaunchSettings(scratch.exe, embedded);
  checkClassPath(settings.classPath);
  check(settings.executableOnClassPath, "the executable's own path left out");
  for (const std::string* text : {&settings.mainClass, &settings.runtimeOrder, &settings.splashImage}) {
    check(text->find_first_of(std::string("\r\n\0", 3)) == std::string::npos, "a value beyond its line");
  }

  const std::string expanded = expandEnvironment(firstLine);
  checkResolved(expanded, settings);
  checkResolved(firstLine, settings);
  return 0;
}
