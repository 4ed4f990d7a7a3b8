#include "cache/runtime_release.h"

#include <optional>
#include <string>

#include "jvm/java_version.h"
#include "platform/file.h"
#include "platform/path.h"

namespace qov {
namespace {

constexpr char kVersionKey[] = "JAVA_VERSION=";
// Release files are a few kilobytes; the folders above the library's that
// can be the home: server/, lib/ (or bin\), the home, and jre/lib/ARCH/'s.
constexpr int64_t kMostRead = 64 * 1024;
constexpr int kFoldersUp = 5;

bool isSeparator(char c) { return c == '/' || c == platform::kDirectorySeparator; }

}  // namespace

int32_t featureReleaseOf(const std::string& releaseText) {
  size_t at = 0;
  while ((at = releaseText.find(kVersionKey, at)) != std::string::npos) {
    // A whole line's key only, not IMPLEMENTOR_JAVA_VERSION= or the like.
    if (at == 0 || releaseText[at - 1] == '\n') break;
    at += 1;
  }
  if (at == std::string::npos) return 0;
  size_t value = at + sizeof kVersionKey - 1;
  if (value < releaseText.size() && releaseText[value] == '"') ++value;
  return parseJavaVersion(releaseText.substr(value, releaseText.find_first_of("\"\r\n", value) - value).c_str())
      .major;
}

int32_t runtimeFeatureRelease(const std::string& libraryPath) {
  std::string folder = libraryPath;
  for (int up = 0; up < kFoldersUp; ++up) {
    while (!folder.empty() && !isSeparator(folder.back())) folder.pop_back();
    if (folder.empty()) return 0;
    if (const std::optional<std::string> text = platform::readFileStart((folder + "release").c_str(), kMostRead)) {
      return featureReleaseOf(*text);
    }
    folder.pop_back();
  }
  return 0;
}

}  // namespace qov
