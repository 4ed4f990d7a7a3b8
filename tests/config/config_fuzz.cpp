// libFuzzer target: any side text and embedded text read as a configuration,
// every key looked up, %NAME% expanded, the class path assembled and paths
// resolved; what must always hold is checked, not only that nothing breaks.
//
// Input: one byte of switches, two bytes (little-endian) for the side text's
// length, the side text, then the embedded text.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/string_list.h"
#include "config/config_path.h"
#include "config/environment_expansion.h"
#include "config/launcher_config.h"
#include "platform/path.h"
#include "tests/support/embedded_configuration.h"

namespace {

using namespace qov;

enum Switch : uint8_t {
  kSideFile = 1,       // write the side file
  kClassPathSet = 2,   // CLASSPATH is the side text's first line
  kClassPathEmpty = 4, // CLASSPATH is defined and empty (when not set above)
  kClassPath2 = 8,     // CLASS_PATH holds empty elements
};

const char* const kKeys[] = {"mainclass", "minjre", "minjava", "option", "property", "classpath",
                             "jvmdll",    "jre_order", "",     "o",      "MAINCLASS"};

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
void checkClassPath(const CTextBuffer& classPath) {
  const std::string_view text(classPath.data(), size_t(classPath.length()));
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
void checkResolved(const CTextBuffer& path, const CLauncherConfig& config) {
  const CTextBuffer resolved = resolveConfigPath(path, config.getApplicationHome(), config.getStartDirectory());
  const char first = path.charAt(0, '\0');
  const char second = path.charAt(1, '\0');
  if (first == '/' || first == '\\' || second == ':') {
    check(resolved.length() == path.length(), "an absolute path changed");
    return;
  }
  const bool explicitStart = first == '.' && (second == '/' || second == '\\');
  const CTextBuffer& base = explicitStart ? config.getStartDirectory() : config.getApplicationHome();
  check(resolved.length() >= base.length() && std::memcmp(resolved.data(), base.data(), size_t(base.length())) == 0,
        "a relative path left its directory");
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

  writeFile(scratch.exe, test::executableWithConfiguration(embedded.substr(0, 0xFFFF)));
  std::filesystem::remove(scratch.side);
  if (switches & kSideFile) writeFile(scratch.side, side);
  const std::string firstLine = side.substr(0, side.find_first_of("\r\n"));
  const std::string empty;
  const std::string emptyElements = "::x::";
  setVariable("CLASSPATH", switches & kClassPathSet ? &firstLine : switches & kClassPathEmpty ? &empty : nullptr);
  setVariable("CLASS_PATH", switches & kClassPath2 ? &emptyElements : nullptr);

  const CLauncherConfig config(scratch.exe.c_str());
  check(config.embeddedStart() >= 0 && config.embeddedStart() <= config.length(), "the embedded text out of place");
  for (const char* key : kKeys) {
    config.getValue(key, false);
    config.getValue(key, true);
  }
  config.getValue(firstLine.substr(0, 12).c_str(), false);
  for (const char* key : {"option", "property", "classpath"}) {
    CStringList values;
    config.getExpandedValues(key, values);
  }
  checkClassPath(config.getClassPath());
  config.executableOnClassPath();
  config.getRuntimeLibrary();

  const CTextBuffer expanded = expandEnvironment(firstLine.c_str());
  checkResolved(expanded, config);
  checkResolved(CTextBuffer(firstLine.c_str()), config);
  return 0;
}
