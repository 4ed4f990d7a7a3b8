/*
 * Tests how launch settings assemble the class path. The executable comes first, then classpath
 * entries from the side file, then from the embedded text, then CLASSPATH and CLASS_PATH from the
 * environment. Empty elements are dropped and relative configured entries are put under the
 * application home. Each case sets its own environment through a ScopedEnvironment and reads
 * settings from a fresh scratch directory through settingsOf.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/path.h"
#include "tests/config/settings_of.h"
#include "tests/support/environment.h"
#include "tests/support/scratch_directory.h"

namespace qov {
namespace {

using test::settingsOf;

TEST(ClassPath, ExecutableThenSideThenEmbeddedThenEnvironment) {
  const std::string sep(1, platform::kClassPathSeparator);
  struct Case {
    const char* what;
    std::optional<std::string> side;
    std::string embedded;
    std::optional<std::string> classPath;   // CLASSPATH, none when undefined
    std::optional<std::string> classPath2;  // CLASS_PATH
    std::string expected;    // after the executable; $ stands for the application home
  };
  const Case cases[] = {
      {"nothing configured", std::nullopt, "", std::nullopt, std::nullopt, ""},
      {"empty pieces skipped", std::nullopt, "classpath lib/a.jar;;/opt/b.jar;", std::nullopt, std::nullopt,
       sep + "$lib/a.jar" + sep + "/opt/b.jar"},
      {"side file first", "classpath side.jar", "classpath embedded.jar", std::nullopt, std::nullopt,
       sep + "$side.jar" + sep + "$embedded.jar"},
      {"every line in order", std::nullopt, "classpath a.jar\r\nclasspath ;b.jar\r\nclasspath", std::nullopt, std::nullopt,
       sep + "$a.jar" + sep + "$b.jar"},
      // Split before expansion: a separator the variable brings cannot be named.
      {"an expanded separator leaves the entry out", std::nullopt, "classpath a.jar;%QOV_TEST_JARS%", std::nullopt,
       std::nullopt, sep + "$a.jar"},
      {"CLASSPATH then CLASS_PATH, unchanged", std::nullopt, "classpath a.jar", "%X%", "r",
       sep + "$a.jar" + sep + "%X%" + sep + "r"},
      // The runtime reads an empty element as the current directory.
      {"an empty CLASSPATH adds nothing", std::nullopt, "", "", std::nullopt, ""},
      {"empty elements of the environment's go", std::nullopt, "", sep + "/e.jar" + sep + sep, sep + sep,
       sep + "/e.jar"},
      {"CLASS_PATH alone", std::nullopt, "", std::nullopt, "r", sep + "r"},
  };
  for (const Case& c : cases) {
    test::ScopedEnvironment environment;
    environment.set("CLASSPATH", c.classPath ? c.classPath->c_str() : nullptr);
    environment.set("CLASS_PATH", c.classPath2 ? c.classPath2->c_str() : nullptr);
    environment.set("QOV_TEST_JARS", ("x.jar" + sep + "y.jar").c_str());
    test::ScratchDirectory dir;
    const CLaunchSettings settings = settingsOf(dir, c.embedded, c.side);
    std::string expected = c.expected;
    // Each '$' of the expected text is replaced by the application home.
    for (size_t at = expected.find('$'); at != std::string::npos; at = expected.find('$', at)) {
      expected.replace(at, 1, settings.applicationHome);
    }
    // The expected text starts after the executable, which always leads the path here.
    EXPECT_EQ(settings.classPath, settings.executable + expected) << c.what;
  }
}

// A path with the class-path separator in it cannot be named on the class
// path: the rest stands alone, or the null device when there is no rest.
TEST(ClassPath, LeavesOutAnExecutableItCannotName) {
  struct Case {
    const char* what;
    std::string embedded;
    const char* classPath;  // CLASSPATH, null when undefined
    std::string expected;
  };
  const std::string sep(1, platform::kClassPathSeparator);
  const Case cases[] = {
      {"nothing else", "", nullptr, platform::kNullDevice},
      {"configured entries", "classpath /a.jar;/b.jar", nullptr, "/a.jar" + sep + "/b.jar"},
      // Below that folder the separator would split the entry too.
      {"relative entries", "classpath lib/a.jar;/b.jar", nullptr, "/b.jar"},
      {"the environment's", "", "/e.jar", "/e.jar"},
      {"both", "classpath /a.jar", "/e.jar", "/a.jar" + sep + "/e.jar"},
  };
  for (const Case& c : cases) {
    test::ScopedEnvironment environment;
    environment.set("CLASSPATH", c.classPath);
    environment.set("CLASS_PATH", nullptr);
    test::ScratchDirectory dir;
    // The executable's folder name contains the class-path separator, so its path cannot be one
    // element.
    const CLaunchSettings settings = settingsOf(dir, c.embedded, std::nullopt, "odd" + sep + "folder/tool.exe");
    EXPECT_FALSE(settings.executableOnClassPath) << c.what;
    EXPECT_EQ(settings.classPath, c.expected) << c.what;
  }
}

TEST(ClassPath, ValuesSplitAtEverySplitter) {
  test::ScopedEnvironment environment;
  environment.set("CLASSPATH", nullptr);
  environment.set("CLASS_PATH", nullptr);
  // kClassPathSplitters is read as a zero-terminated list of characters. Each one, placed between
  // two entries, must yield the same two elements joined by kClassPathSeparator.
  for (const char* splitter = platform::kClassPathSplitters; *splitter; ++splitter) {
    test::ScratchDirectory dir;
    const CLaunchSettings settings = settingsOf(dir, std::string("classpath /a.jar") + *splitter + "/b.jar");
    const std::string sep(1, platform::kClassPathSeparator);
    EXPECT_EQ(settings.classPath, settings.executable + sep + "/a.jar" + sep + "/b.jar") << *splitter;
  }
}

}  // namespace
}  // namespace qov
