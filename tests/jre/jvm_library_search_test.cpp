#include "jre/jvm_library_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/java_runtime.h"
#include "platform/path.h"
#include "tests/jre/system_runtime.h"
#include "tests/support/embedded_configuration.h"
#include "tests/support/environment.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/working_directory.h"

namespace qov {
namespace {

std::string text(const CTextBuffer& t) { return std::string(t.data(), size_t(t.length())); }

const std::string kSeparator(1, platform::kDirectorySeparator);
const std::string kLibrary = platform::kRuntimeLibraryName;

// The candidate directories below a runtime home, "" first.
std::vector<std::string> homeSubdirectories() {
  std::vector<std::string> result;
  for (const char* const* below = platform::kRuntimeHomeSubdirectories; *below; ++below) result.emplace_back(*below);
  return result;
}

class JvmLibrarySearch : public testing::Test {
protected:
  void SetUp() override {
    environment.set("JRE_HOME", nullptr);
    environment.set("JAVA_HOME", nullptr);
  }

  // Reads the configuration of an executable whose embedded text is given.
  std::unique_ptr<CLauncherConfig> configure(const std::string& embedded) {
    const std::string exe = dir.write("app/tool.exe", test::executableWithConfiguration(embedded));
    return std::make_unique<CLauncherConfig>(exe.c_str());
  }

  // Creates a library file below home (given as the variable's value) and
  // returns its path as the search spells it.
  std::string installBelow(const std::string& home, const std::string& below) {
    const std::string library = below + kLibrary;
    dir.write(home + kSeparator + library, "");
    return dir.file(home) + kSeparator + library;
  }

  test::ScopedEnvironment environment;
  test::ScratchDirectory dir;
};

TEST_F(JvmLibrarySearch, OrderLettersChooseAndSequenceTheMethods) {
  struct Case {
    const char* order;  // the "jre_order" value; null when the key is absent
    bool configured;    // a "jvmdll" file exists
    bool system;        // the system names a runtime
    char expected;      // 'c', 's', 'e' or 0 for nothing found
  };
  const Case cases[] = {
      {nullptr, true, true, 'c'},  {"E", true, true, 'e'},    {"sxc", true, true, 's'}, {"sxc", true, false, 'c'},
      {"xyz", true, true, 'c'},    {"ss", false, true, 's'},  {"ss", true, false, 0},   {"CSIE", false, true, 's'},
      {"csie", false, false, 'e'}, {"ie", true, true, 'e'},   {"", false, true, 's'},   {"i", true, true, 0},
      {"c e", false, false, 'e'},  {"c", false, true, 0},
  };
  {
    test::SystemRuntime hidden;
    if (!platform::registeredRuntimeLibrary(platform::kJavaSoftRuntimeKey).empty()) {
      GTEST_SKIP() << "the system names a Java runtime that the test cannot hide";
    }
  }
  const std::string home = dir.file("jdk");
  const std::string fromHome = installBelow("jdk", homeSubdirectories()[1] + "server" + kSeparator);
  const std::string configured = dir.write("custom/" + kLibrary, "");
  for (const Case& c : cases) {
    test::ScratchDirectory systemDir;
    test::SystemRuntime system;
    if (c.system) system.install(systemDir);
    std::string embedded = c.order ? std::string("jre_order ") + c.order + "\r\n" : "";
    if (c.configured) embedded += "jvmdll " + configured + "\r\n";
    test::ScopedEnvironment variables;
    variables.set("JAVA_HOME", home.c_str());
    const std::string expected = c.expected == 'c' ? configured
                                 : c.expected == 's' ? system.library()
                                 : c.expected == 'e' ? fromHome
                                                     : "";
    EXPECT_EQ(text(findJvmLibrary(*configure(embedded))), expected)
        << (c.order ? c.order : "(no order)") << " c=" << c.configured << " s=" << c.system;
  }
}

TEST_F(JvmLibrarySearch, ConfiguredLibraryNextToTheExecutableFirst) {
  const std::string relative = "rt/" + kLibrary;
  struct Case {
    bool inHome;
    bool inStart;
  };
  for (const Case& c : {Case{true, true}, Case{false, true}, Case{false, false}}) {
    test::ScratchDirectory app;
    test::ScratchDirectory start;
    const std::string exe =
        app.write("tool.exe", test::executableWithConfiguration("jre_order c\r\njvmdll " + relative));
    if (c.inHome) app.write(relative, "");
    if (c.inStart) start.write(relative, "");
    test::ScopedWorkingDirectory cwd(start.path());
    const CLauncherConfig config(exe.c_str());
    const std::string expected = c.inHome ? text(g_applicationHome) + relative
                                 : c.inStart ? text(g_startDirectory) + relative
                                             : "";
    EXPECT_EQ(text(findJvmLibrary(config)), expected) << c.inHome << c.inStart;
  }
}

TEST_F(JvmLibrarySearch, ConfiguredLibraryIsExpandedFirst) {
  const std::string configured = dir.write("custom/" + kLibrary, "");
  environment.set("QOV_TEST_RUNTIME", dir.file("custom").c_str());
  environment.set("QOV_TEST_UNDEFINED", nullptr);
  const std::string fromHome = installBelow("jdk", "");
  environment.set("JAVA_HOME", dir.file("jdk").c_str());
  struct Case {
    std::string jvmdll;
    std::string expected;
  };
  const Case cases[] = {
      {"%QOV_TEST_RUNTIME%" + kSeparator + kLibrary, configured},
      {"%QOV_TEST_UNDEFINED%" + kSeparator + kLibrary, fromHome},  // the reference stays; the search goes on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(findJvmLibrary(*configure("jre_order ce\r\njvmdll " + c.jvmdll))), c.expected) << c.jvmdll;
  }
}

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
    variables.set("JRE_HOME", c.jreHome ? (c.jreHome->empty() ? "" : scratch.file(*c.jreHome).c_str()) : nullptr);
    variables.set("JAVA_HOME", c.javaHome ? scratch.file(*c.javaHome).c_str() : nullptr);
    std::vector<std::string> paths;
    for (const auto& [home, directory] : c.libraries) {
      const std::string library = directory + kLibrary;
      scratch.write(home + kSeparator + library, "");
      paths.push_back(scratch.file(home) + kSeparator + library);
    }
    EXPECT_EQ(text(searchHomeVariables()), c.expected < 0 ? "" : paths[size_t(c.expected)]) << c.what;
  }
}

TEST_F(JvmLibrarySearch, HomeTextsAreTakenAsWritten) {
  const std::vector<std::string> below = homeSubdirectories();
  // A home ending in '/' gets no second separator.
  dir.write("jdk/" + below[1] + "server/" + kLibrary, "");
  environment.set("JAVA_HOME", (dir.file("jdk") + "/").c_str());
  EXPECT_EQ(text(searchHomeVariables()), dir.file("jdk") + "/" + below[1] + "server" + kSeparator + kLibrary);

  // A child directory named like the library counts as found.
  std::filesystem::create_directories(dir.file("jre/" + below[1] + "lib-dir/" + kLibrary));
  environment.set("JRE_HOME", dir.file("jre").c_str());
  EXPECT_EQ(text(searchHomeVariables()), dir.file("jre") + kSeparator + below[1] + "lib-dir" + kSeparator + kLibrary);
}

}  // namespace
}  // namespace qov
