#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/launcher_config.h"
#include "platform/path.h"
#include "tests/support/embedded_configuration.h"
#include "tests/support/environment.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/text.h"

namespace qov {
namespace {

using test::text;

TEST(ClassPath, ExecutableThenSideThenEmbeddedThenEnvironment) {
  const std::string sep(1, platform::kClassPathSeparator);
  struct Case {
    const char* what;
    std::optional<std::string> side;
    std::string embedded;
    const char* classPath;   // CLASSPATH, null when undefined
    const char* classPath2;  // CLASS_PATH
    std::string expected;    // after the executable; $ stands for the application home
  };
  const Case cases[] = {
      {"nothing configured", std::nullopt, "", nullptr, nullptr, ""},
      {"empty pieces skipped", std::nullopt, "classpath lib/a.jar;;/opt/b.jar;", nullptr, nullptr,
       sep + "$lib/a.jar" + sep + "/opt/b.jar"},
      {"side file first", "classpath side.jar", "classpath embedded.jar", nullptr, nullptr,
       sep + "$side.jar" + sep + "$embedded.jar"},
      {"every line in order", std::nullopt, "classpath a.jar\r\nclasspath ;b.jar\r\nclasspath", nullptr, nullptr,
       sep + "$a.jar" + sep + "$b.jar"},
      {"expanded after splitting", std::nullopt, "classpath %QOV_TEST_JARS%", nullptr, nullptr, sep + "$x.jar;y.jar"},
      {"CLASSPATH then CLASS_PATH, unchanged", std::nullopt, "classpath a.jar", "%X%;q", "r", 
       sep + "$a.jar" + sep + "%X%;q" + sep + "r"},
      {"an empty CLASSPATH still counts", std::nullopt, "", "", nullptr, sep},
      {"CLASS_PATH alone", std::nullopt, "", nullptr, "r", sep + "r"},
  };
  for (const Case& c : cases) {
    test::ScopedEnvironment environment;
    environment.set("CLASSPATH", c.classPath);
    environment.set("CLASS_PATH", c.classPath2);
    environment.set("QOV_TEST_JARS", "x.jar;y.jar");
    test::ScratchDirectory dir;
    const std::string exe = dir.write("tool.exe", test::executableWithConfiguration(c.embedded));
    if (c.side) dir.write("tool.cfg", *c.side);
    const CLauncherConfig config(exe.c_str());
    std::string expected = c.expected;
    for (size_t at = expected.find('$'); at != std::string::npos; at = expected.find('$', at)) {
      expected.replace(at, 1, text(config.getApplicationHome()));
    }
    EXPECT_EQ(text(config.getClassPath()), exe + expected) << c.what;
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
      {"the environment's", "", "/e.jar", "/e.jar"},
      {"both", "classpath /a.jar", "/e.jar", "/a.jar" + sep + "/e.jar"},
  };
  for (const Case& c : cases) {
    test::ScopedEnvironment environment;
    environment.set("CLASSPATH", c.classPath);
    environment.set("CLASS_PATH", nullptr);
    test::ScratchDirectory dir;
    const std::string exe = dir.write("odd" + sep + "folder/tool.exe", test::executableWithConfiguration(c.embedded));
    const CLauncherConfig config(exe.c_str());
    EXPECT_FALSE(config.executableOnClassPath()) << c.what;
    EXPECT_EQ(text(config.getClassPath()), c.expected) << c.what;
  }
}

TEST(ClassPath, ValuesSplitAtEverySplitter) {
  test::ScopedEnvironment environment;
  environment.set("CLASSPATH", nullptr);
  environment.set("CLASS_PATH", nullptr);
  for (const char* splitter = platform::kClassPathSplitters; *splitter; ++splitter) {
    test::ScratchDirectory dir;
    const std::string value = std::string("classpath /a.jar") + *splitter + "/b.jar";
    const std::string exe = dir.write("tool.exe", test::executableWithConfiguration(value));
    const CLauncherConfig config(exe.c_str());
    const std::string sep(1, platform::kClassPathSeparator);
    EXPECT_EQ(text(config.getClassPath()), exe + sep + "/a.jar" + sep + "/b.jar") << *splitter;
  }
}

}  // namespace
}  // namespace qov
