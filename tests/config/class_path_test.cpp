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
