/*
 * Finds the Java runtime's library by running the search methods named by a string of letters,
 * stopping at the first method whose candidate exists and was not built for another architecture.
 * findJvmLibrary lowercases the order, falls back to a default when it holds no method letter, and
 * hands each letter to a helper. The helpers share candidateExists, which traces every missing
 * path, and libraryInHome, which tries each platform subdirectory of a home folder and one level
 * of child directories below it. A library passed over for its architecture is remembered in the
 * result, so the caller can tell that case from none found.
 */
#include "jre/jvm_library_search.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/trace.h"
#include "platform/directory.h"
#include "platform/dynamic_library.h"
#include "platform/environment.h"
#include "platform/path.h"

namespace qov {
namespace {

// Used only when the configured order holds no letter from kLetters; findJvmLibrary puts b in
// front of it only when bundledHome is set.
constexpr char kDefaultOrder[] = "csie";
constexpr char kLetters[] = "bcsie";

// Whether a candidate of method letter exists; a missing one is traced.
bool candidateExists(char letter, const CTextBuffer& path, const char* recordedBy = nullptr) {
  if (platform::fileExists(path.c_str())) return true;
  // recordedBy is given only by the s and i methods, to show which record named the path.
  if (recordedBy) {
    trace(1, "runtime %c: %s (%s): missing", letter, path.c_str(), recordedBy);
  } else {
    trace(1, "runtime %c: %s: missing", letter, path.c_str());
  }
  return false;
}

CTextBuffer searchConfiguredLibrary(const CTextBuffer& library) {
  // An empty library means nothing was configured and is traced as such; a configured file that is
  // absent is traced by candidateExists instead.
  if (library.empty()) {
    trace(1, "runtime c: no library configured");
    return library;
  }
  return candidateExists('c', library) ? library : CTextBuffer();
}

// The library directly in directory, else in the first child directory (in
// listing order) that holds it: a runtime keeps it in a directory such as
// server/ or client/.
CTextBuffer libraryInOrBelow(char letter, const CTextBuffer& directory) {
  CTextBuffer library = concat(directory, platform::kRuntimeLibraryName);
  if (candidateExists(letter, library)) return library;
  CTextBuffer found;
  platform::listDirectory(directory.c_str(), [&](const char* name, bool isDirectory) {
    // Plain files and the self and parent entries are skipped; returning true keeps the listing
    // going.
    if (!isDirectory || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return true;
    CTextBuffer candidate = concat(directory, name);
    candidate.append(platform::kDirectorySeparator);
    candidate.append(platform::kRuntimeLibraryName, -1);
    if (!candidateExists(letter, candidate)) return true;
    found = std::move(candidate);
    // Returning false ends the listing, so the first child in listing order that holds the library
    // wins.
    return false;
  });
  return found;
}

// The library of the runtime whose home folder (ending with a separator) is
// home, where runtimes keep it.
CTextBuffer libraryInHome(char letter, const CTextBuffer& home) {
  // The subdirectory list ends with a null entry; the first subdirectory that yields a library
  // wins.
  for (const char* const* below = platform::kRuntimeHomeSubdirectories; *below; ++below) {
    CTextBuffer library = libraryInOrBelow(letter, concat(home, *below));
    if (!library.empty()) return library;
  }
  return CTextBuffer();
}

CTextBuffer searchBundledRuntime(const std::function<std::string()>& bundledHome) {
  if (!bundledHome) {
    trace(1, "runtime b: the package carries no runtime");
    return CTextBuffer();
  }
  const std::string home = bundledHome();
  // An empty home from the callback yields nothing, with no trace of its own.
  return home.empty() ? CTextBuffer() : libraryInHome('b', CTextBuffer(home.c_str()));
}

// Passes over a library built for another architecture, which could not be
// loaded anyway: a usable runtime may follow.
bool usable(char letter, const CTextBuffer& library, bool& otherArchitectureSeen) {
  std::string architecture;
  // architecture receives the name the header gives and is used only in the trace.
  if (platform::builtForAnotherArchitecture(library.c_str(), architecture)) {
    trace(1, "runtime %c: %s: built for another architecture (%s), passed over", letter, library.c_str(),
          architecture.c_str());
    otherArchitectureSeen = true;
    return false;
  }
  trace(1, "runtime %c: %s: found", letter, library.c_str());
  return true;
}

}  // namespace

CRuntimeSearchResult findJvmLibrary(const CTextBuffer& configuredOrder, const CTextBuffer& configuredLibrary,
                                    const std::function<std::string()>& bundledHome) {
  CTextBuffer order = configuredOrder;
  // Letters match in any case. An order with no method letter at all, such as an empty one or
  // "xyz", becomes "csie", or "bcsie" when bundledHome is set.
  for (char& c : order) c = asciiLower(c);
  if (std::none_of(order.begin(), order.end(), isOrderLetter)) {
    order.assign(bundledHome ? "b" : "");
    order.append(kDefaultOrder, -1);
  }
  CRuntimeSearchResult result;
  // Other characters are passed over; a repeated letter runs its method again.
  for (const char letter : order) {
    CTextBuffer found;
    switch (letter) {
      case 'b':
        found = searchBundledRuntime(bundledHome);
        break;
      case 'c':
        found = searchConfiguredLibrary(configuredLibrary);
        break;
      case 's':
        found = searchRecordedRuntimes(platform::RuntimeRecord::kSystemJava);
        break;
      case 'i':
        found = searchRecordedRuntimes(platform::RuntimeRecord::kIbmJava);
        break;
      case 'e':
        found = searchHomeVariables();
        break;
      default:
        continue;
    }
    // A passed-over library leaves otherArchitectureSeen set even when a later method succeeds.
    if (!found.empty() && usable(letter, found, result.otherArchitectureSeen)) {
      result.library = std::move(found);
      return result;
    }
  }
  // Reached when no letter yielded a usable library; result.library stays empty.
  trace(1, "runtime: none found (order %s)", order.c_str());
  return result;
}

CTextBuffer searchRecordedRuntimes(platform::RuntimeRecord record) {
  // Any record other than kSystemJava is traced under the letter i.
  const char letter = record == platform::RuntimeRecord::kSystemJava ? 's' : 'i';
  const auto recorded = platform::recordedRuntimes(record);
  if (recorded.empty()) trace(1, "runtime %c: the system records none", letter);
  for (const platform::CRecordedRuntime& runtime : recorded) {
    const CTextBuffer library(runtime.library.c_str());
    if (candidateExists(letter, library, runtime.recordedBy.c_str())) return library;
  }
  return CTextBuffer();
}

CTextBuffer searchHomeVariables() {
  for (const char* name : {"JRE_HOME", "JAVA_HOME"}) {
    const auto value = platform::environmentVariable(name);
    if (!value || value->empty()) {
      trace(1, "runtime e: %s is not set", name);
      continue;
    }
    CTextBuffer home(value->data(), int32_t(value->size()));
    // Either separator already at the end is kept as it is; otherwise the platform separator is
    // added so libraryInHome can append subdirectory names.
    if (value->back() != '\\' && value->back() != '/') home.append(platform::kDirectorySeparator);
    CTextBuffer library = libraryInHome('e', home);
    if (!library.empty()) return library;
  }
  return CTextBuffer();
}

bool isOrderLetter(char c) { return containsChar(kLetters, c); }

}  // namespace qov
