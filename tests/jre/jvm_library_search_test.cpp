/*
 * Checks how findJvmLibrary walks the letters of a "jre_order" value and how searchHomeVariables
 * walks JRE_HOME and JAVA_HOME, using library files written into scratch directories. The fixture
 * unsets both variables for every test. SystemRuntime hides the runtime the system names, or
 * installs one of the test's own, so that in most cases only files the test creates can be found.
 * Each case table gives inputs and the letter of the method expected to answer. That letter is
 * mapped to a concrete path before comparing, and the streamed order and flags identify the
 * failing case.
 */
#include "jre/jvm_library_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/java_runtime.h"
#include "platform/path.h"
#include "tests/jre/system_runtime.h"
#include "tests/support/environment.h"
#include "tests/support/library_headers.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/text.h"

namespace qov {
namespace {

using test::text;

// The platform's directory separator as a one-character string, so expected paths are spelled the
// way the search joins them.
const std::string kSeparator(1, platform::kDirectorySeparator);
const std::string kLibrary = platform::kRuntimeLibraryName;

// The candidate directories below a runtime home, "" first.
std::vector<std::string> homeSubdirectories() {
  // The platform array ends with a null pointer and the loop copies every entry up to it. Index 0
  // is the home itself; later indices are the subdirectories, kept in array order, which the
  // "first candidate wins" case relies on.
  std::vector<std::string> result;
  for (const char* const* below = platform::kRuntimeHomeSubdirectories; *below; ++below) result.emplace_back(*below);
  return result;
}

class JvmLibrarySearch : public testing::Test {
protected:
  void SetUp() override {
    // Unset both home variables so the tester's own Java settings cannot decide a case; tests that
    // need them set them again.
    environment.set("JRE_HOME", nullptr);
    environment.set("JAVA_HOME", nullptr);
  }

  // Creates a library file below home (given as the variable's value) and
  // returns its path as the search spells it.
  std::string installBelow(const std::string& home, const std::string& below) {
    // below is empty or ends with a separator. The returned path is home, one separator, then
    // below and the library name, which is how the search joins a variable's value with a
    // candidate directory.
    const std::string library = below + kLibrary;
    dir.write(home + kSeparator + library, "");
    return dir.file(home) + kSeparator + library;
  }

  test::ScopedEnvironment environment;
  test::ScratchDirectory dir;
};

TEST_F(JvmLibrarySearch, OrderLettersChooseAndSequenceTheMethods) {
  // Each case runs once with a runtime that the system names and once
  // without. 'c', 's', 'e' say which method's library is found, 0 nothing.
  struct Case {
    const char* order;  // the "jre_order" value, empty when the key is absent
    bool configured;    // a "jvmdll" file is configured
    char withSystem;
    char withoutSystem;
  };
  // Traced examples: "sxc" with a system runtime gives 's'; without one, 's' finds nothing, 'x' is
  // passed over and 'c' gives the configured file. "ss" never falls back to the configured file.
  // "CSIE" and "csie" expect the same results. "c e" with no configured file reaches JAVA_HOME
  // past the space. "xyz" expects what the empty order gives when a file is configured.
  const Case cases[] = {
      {"", true, 'c', 'c'},      {"E", true, 'e', 'e'},   {"sxc", true, 's', 'c'}, {"xyz", true, 'c', 'c'},
      {"ss", false, 's', 0},     {"ss", true, 's', 0},    {"CSIE", false, 's', 'e'}, {"csie", false, 's', 'e'},
      {"ie", true, 'e', 'e'},    {"", false, 's', 'e'},   {"i", true, 0, 0},       {"c e", false, 'e', 'e'},
      {"c", false, 0, 0},
  };
  // A runtime the test cannot hide (such as the distribution's default-java
  // link) stays named by the system, so "without" runs see it as 's' too.
  std::string unhidden;
  {
    test::SystemRuntime hidden;
    // Search for the system runtime while it is hidden. Anything still found is a runtime the test
    // cannot hide, and it serves as fromSystem in every run without an installed runtime.
    unhidden = text(searchRecordedRuntimes(platform::RuntimeRecord::kSystemJava));
  }
  const std::string home = dir.file("jdk");
  // JAVA_HOME will point at jdk, whose library sits in the server folder of the first
  // subdirectory, so 'e' finds fromHome in every case.
  const std::string fromHome = installBelow("jdk", homeSubdirectories()[1] + "server" + kSeparator);
  const std::string configured = dir.write("custom/" + kLibrary, "");
  for (const Case& c : cases) {
    for (const bool installed : {true, false}) {
      test::ScratchDirectory systemDir;
      test::SystemRuntime system;
      if (installed) system.install(systemDir);
      const std::string fromSystem = installed ? system.library() : unhidden;
      // On a machine whose runtime cannot be hidden, fromSystem is never empty, so the run without
      // an installed runtime expects the withSystem column.
      const char expected = fromSystem.empty() ? c.withoutSystem : c.withSystem;
      test::ScopedEnvironment variables;
      variables.set("JAVA_HOME", home.c_str());
      // Turn the expected letter into a path; 0 maps to an empty result.
      const std::string library = expected == 'c' ? configured
                                  : expected == 's' ? fromSystem
                                  : expected == 'e' ? fromHome
                                                    : "";
      // An empty text stands for no configured "jvmdll" file.
      const CTextBuffer configuredLibrary(c.configured ? configured.c_str() : "");
      EXPECT_EQ(text(findJvmLibrary(CTextBuffer(c.order), configuredLibrary).library), library)
          << c.order << " c=" << c.configured << " s=" << installed;
    }
  }
}

// A library of another architecture is passed over and reported through otherArchitectureSeen, and
// the order goes on: with "ce", a foreign configured file leads to JAVA_HOME's library. Within 'e'
// the first library found decides, so a foreign one in JRE_HOME yields nothing even though
// JAVA_HOME holds a matching one. An empty file, whose header cannot be read, is still returned.
TEST_F(JvmLibrarySearch, MissingAndForeignLibrariesPassTheSearchOn) {
  const std::string own = test::headerOfThisArchitecture();
  const std::string other = test::headerOfAnotherArchitecture();
  struct Case {
    const char* what;
    const char* order;
    std::optional<std::string> configured;  // the configured library's bytes; none: a missing file
    std::optional<std::string> jreHome;     // the bytes of a library in JRE_HOME; none: no JRE_HOME
    std::optional<std::string> javaHome;
    char expected;  // 'c' or 'j' (JAVA_HOME's); 0 for nothing
    bool otherArchitectureSeen;
  };
  const Case cases[] = {
      {"a missing configured library", "ce", std::nullopt, std::nullopt, own, 'j', false},
      {"a configured library of another architecture", "ce", other, std::nullopt, own, 'j', true},
      {"nothing but another architecture", "ce", other, std::nullopt, std::nullopt, 0, true},
      {"the method's first library decides for it", "e", std::nullopt, other, own, 0, true},
      {"the next method still runs", "ec", own, other, own, 'c', true},
      {"a header that cannot be read is left to loading", "c", "", std::nullopt, std::nullopt, 'c', false},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory scratch;
    // Bytes are written only when the case gives them; with nullopt the path names a file that
    // does not exist.
    const std::string configured = c.configured ? scratch.write("custom/" + kLibrary, *c.configured)
                                                : scratch.file("custom/" + kLibrary);
    test::ScopedEnvironment variables;
    if (c.jreHome) scratch.write("jre/" + kLibrary, *c.jreHome);
    const std::string fromJavaHome = c.javaHome ? scratch.write("jdk/" + kLibrary, *c.javaHome) : "";
    // Each home variable is set only when its case supplies a library, and unset otherwise.
    variables.set("JRE_HOME", c.jreHome ? scratch.file("jre").c_str() : nullptr);
    variables.set("JAVA_HOME", c.javaHome ? scratch.file("jdk").c_str() : nullptr);
    const CRuntimeSearchResult result = findJvmLibrary(CTextBuffer(c.order), CTextBuffer(configured.c_str()));
    const std::string expected = c.expected == 'c' ? configured : c.expected == 'j' ? fromJavaHome : "";
    EXPECT_EQ(text(result.library), expected) << c.what;
    EXPECT_EQ(result.otherArchitectureSeen, c.otherArchitectureSeen) << c.what;
  }
}

// The optional callback gives the home of the runtime carried in the package. The cases expect it
// to come first under the empty order and to be called only when the search reaches 'b'; homeAsked
// records whether it was called. An empty string from the callback means the home cannot be had,
// and the search moves on to the next letter.
TEST_F(JvmLibrarySearch, TheCarriedRuntimeHasItsTurnAndComesFirstByDefault) {
  struct Case {
    const char* what;
    const char* order;
    bool configured;  // a "jvmdll" file is configured
    bool carried;     // the package carries a runtime
    bool unpacks;     // its home can be had
    char expected;    // 'b', 'c' or 0
    bool homeAsked;   // the carried runtime's home was asked for
  };
  const Case cases[] = {
      {"first by default", "", true, true, true, 'b', true},
      {"the default without one", "", true, false, false, 'c', false},
      {"not asked for before its turn", "c", true, true, true, 'c', false},
      {"after a missing configured library", "cb", false, true, true, 'b', true},
      {"one that cannot be had passes the search on", "bc", true, true, false, 'c', true},
      {"none carried", "b", true, false, false, 0, false},
  };
  const std::string configured = dir.write("custom/" + kLibrary, "");
  // The carried home ends with a separator. The library the search builds below it must therefore
  // equal carriedLibrary, which installBelow spells with a single separator.
  const std::string carried = dir.file("carried") + kSeparator;
  const std::string carriedLibrary = installBelow("carried", homeSubdirectories()[1] + "server" + kSeparator);
  for (const Case& c : cases) {
    bool homeAsked = false;
    // Left empty when nothing is carried; with order "b" the search then finds nothing at all.
    std::function<std::string()> home;
    if (c.carried) {
      home = [&] {
        homeAsked = true;
        // An empty string says the carried home could not be had.
        return c.unpacks ? carried : std::string();
      };
    }
    const CTextBuffer configuredLibrary(c.configured ? configured.c_str() : "");
    const std::string expected = c.expected == 'b' ? carriedLibrary : c.expected == 'c' ? configured : "";
    EXPECT_EQ(text(findJvmLibrary(CTextBuffer(c.order), configuredLibrary, home).library), expected) << c.what;
    EXPECT_EQ(homeAsked, c.homeAsked) << c.what;
  }
}

// JRE_HOME's candidates are all tried before JAVA_HOME's: a library in JRE_HOME's third candidate
// beats one directly in JAVA_HOME. Within one home the candidates go in array order, so below[1]
// wins over below[2]. A library two levels deep is not found, and an empty JRE_HOME, or one
// without a library, leaves JAVA_HOME to answer.
TEST_F(JvmLibrarySearch, HomeVariablesAndTheirCandidateDirectories) {
  const std::vector<std::string> below = homeSubdirectories();
  struct Case {
    const char* what;
    std::optional<std::string> jreHome;   // relative to the scratch directory
    std::optional<std::string> javaHome;
    std::vector<std::pair<std::string, std::string>> libraries;  // home, directory below it
    int expected;  // index into libraries, -1 for nothing found
  };
  const Case cases[] = {
      {"JAVA_HOME alone", std::nullopt, "jdk", {{"jdk", below[1] + "server" + kSeparator}}, 0},
      {"an empty JRE_HOME is passed over", "", "jdk", {{"jdk", below[1] + "client" + kSeparator}}, 0},
      {"a late JRE_HOME candidate before JAVA_HOME's first", "jre", "jdk",
       {{"jdk", ""}, {"jre", below[2] + "server" + kSeparator}}, 1},
      {"a JRE_HOME without a runtime", "jre", "jdk", {{"jdk", below[2]}}, 0},
      {"the library in the home itself", std::nullopt, "jdk", {{"jdk", ""}}, 0},
      {"one level of children only", std::nullopt, "jdk", {{"jdk", "a" + kSeparator + "b" + kSeparator}}, -1},
      {"a parent candidate stays unnormalised", std::nullopt, "jdk", {{"jdk", below[3] + "server" + kSeparator}}, 0},
      {"the first candidate wins", std::nullopt, "jdk",
       {{"jdk", below[2] + "server" + kSeparator}, {"jdk", below[1] + "server" + kSeparator}}, 1},
      {"a home that does not exist", std::nullopt, "missing", {}, -1},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory scratch;
    test::ScopedEnvironment variables;
    // Three states: nullopt unsets the variable, an empty string sets it to empty text, and
    // anything else names a directory in the scratch area.
    variables.set("JRE_HOME", c.jreHome ? (c.jreHome->empty() ? "" : scratch.file(*c.jreHome).c_str()) : nullptr);
    variables.set("JAVA_HOME", c.javaHome ? scratch.file(*c.javaHome).c_str() : nullptr);
    std::vector<std::string> paths;
    for (const auto& [home, directory] : c.libraries) {
      const std::string library = directory + kLibrary;
      scratch.write(home + kSeparator + library, "");
      paths.push_back(scratch.file(home) + kSeparator + library);
    }
    // paths follows the order of libraries, so expected indexes into it; -1 means an empty result.
    EXPECT_EQ(text(searchHomeVariables()), c.expected < 0 ? "" : paths[size_t(c.expected)]) << c.what;
  }
}

TEST_F(JvmLibrarySearch, HomeTextsAreTakenAsWritten) {
  const std::vector<std::string> below = homeSubdirectories();
  // A home ending in '/' gets no second separator.
  dir.write("jdk/" + below[1] + "server/" + kLibrary, "");
  // JAVA_HOME keeps its trailing '/', and the expected path joins the subdirectory straight onto
  // it.
  environment.set("JAVA_HOME", (dir.file("jdk") + "/").c_str());
  EXPECT_EQ(text(searchHomeVariables()), dir.file("jdk") + "/" + below[1] + "server" + kSeparator + kLibrary);

  // A child directory named like the library counts as found.
  std::filesystem::create_directories(dir.file("jre/" + below[1] + "lib-dir/" + kLibrary));
  // JAVA_HOME is still set from above, but JRE_HOME is searched first. What comes back is the
  // directory named like the library, so a candidate need not be a regular file.
  environment.set("JRE_HOME", dir.file("jre").c_str());
  EXPECT_EQ(text(searchHomeVariables()), dir.file("jre") + kSeparator + below[1] + "lib-dir" + kSeparator + kLibrary);
}

}  // namespace
}  // namespace qov
