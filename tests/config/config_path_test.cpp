#include "config/config_path.h"

#include <gtest/gtest.h>

#include <string>

#include "config/launcher_config.h"
#include "tests/support/embedded_configuration.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/text.h"
#include "tests/support/working_directory.h"

namespace qov {
namespace {

using test::text;

TEST(ConfigPath, AbsoluteFormsStayAsTheyAre) {
  for (const char* path : {"C:\\x", "\\x", "/x", "D:y", "//server/share", "c:"}) {
    EXPECT_EQ(text(resolveConfigPath(CTextBuffer(path))), path);
  }
}

TEST(ConfigPath, ApplicationHomeBeforeStartDirectory) {
  test::ScratchDirectory home;
  test::ScratchDirectory start;
  const std::string exe = home.write("tool.exe", test::executableWithConfiguration(""));
  test::ScopedWorkingDirectory cwd(start.path());
  const CLauncherConfig config(exe.c_str());
  const std::string inHome = text(g_applicationHome);
  const std::string inStart = text(g_startDirectory);
  home.write("both.jar", "");
  home.write("lib/home.jar", "");
  start.write("both.jar", "");
  start.write("lib/start.jar", "");
  struct Case {
    const char* path;
    std::string expected;
  };
  const Case cases[] = {
      {"both.jar", inHome + "both.jar"},
      {"lib/start.jar", inStart + "lib/start.jar"},
      {"missing.jar", inHome + "missing.jar"},
      {"lib/../both.jar", inHome + "lib/../both.jar"},  // no normalising
      {"*.jar", inHome + "*.jar"},                      // a pattern exists when anything matches
  };
  for (const Case& c : cases) EXPECT_EQ(text(resolveConfigPath(CTextBuffer(c.path))), c.expected) << c.path;
}

}  // namespace
}  // namespace qov
