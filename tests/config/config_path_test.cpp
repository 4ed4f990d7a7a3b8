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
  test::ScratchDirectory home;
  const CTextBuffer directory((home.path().string() + "/").c_str());
  for (const char* path : {"C:\\x", "\\x", "/x", "D:y", "//server/share", "c:"}) {
    EXPECT_EQ(text(resolveConfigPath(CTextBuffer(path), directory, directory)), path);
  }
}

// A file planted in the start directory is never taken by itself: only a
// leading ".\" or "./" asks for that directory.
TEST(ConfigPath, RelativePathsStayBelowTheApplicationHome) {
  test::ScratchDirectory home;
  test::ScratchDirectory start;
  const std::string exe = home.write("tool.exe", test::executableWithConfiguration(""));
  test::ScopedWorkingDirectory cwd(start.path());
  const CLauncherConfig config(exe.c_str());
  const std::string inHome = text(config.getApplicationHome());
  const std::string inStart = text(config.getStartDirectory());
  home.write("both.jar", "");
  start.write("both.jar", "");
  start.write("lib/start.jar", "");
  struct Case {
    const char* path;
    std::string expected;
  };
  const Case cases[] = {
      {"both.jar", inHome + "both.jar"},
      {"lib/start.jar", inHome + "lib/start.jar"},  // only in the start directory
      {"missing.jar", inHome + "missing.jar"},
      {"./lib/start.jar", inStart + "lib/start.jar"},
      {".\\lib\\start.jar", inStart + "lib\\start.jar"},
      {"./missing.jar", inStart + "missing.jar"},
      {"./", inStart},
      {"../both.jar", inHome + "../both.jar"},  // no normalising
      {".hidden/a.jar", inHome + ".hidden/a.jar"},
      {".", inHome + "."},
      {"*.jar", inHome + "*.jar"},
  };
  for (const Case& c : cases) {
    const CTextBuffer resolved =
        resolveConfigPath(CTextBuffer(c.path), config.getApplicationHome(), config.getStartDirectory());
    EXPECT_EQ(text(resolved), c.expected) << c.path;
  }
}

}  // namespace
}  // namespace qov
