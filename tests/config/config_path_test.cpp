/*
 * Pins down where resolveConfigPath puts a configured path. Absolute and drive forms come back
 * unchanged. A leading ".\" or "./" puts the rest under the start directory. Anything else goes
 * under the application home, whether or not the file exists there.
 */
#include "config/config_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/config/settings_of.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/working_directory.h"

namespace qov {
namespace {

TEST(ConfigPath, AbsoluteFormsStayAsTheyAre) {
  test::ScratchDirectory home;
  // Home and start are one directory here, so an absolute path that came back altered would show
  // whichever way it had been resolved.
  const std::string directory = home.path().string() + "/";
  for (const char* path : {"C:\\x", "\\x", "/x", "D:y", "//server/share", "c:"}) {
    EXPECT_EQ(resolveConfigPath(path, directory, directory), path);
  }
}

// A file planted in the start directory is never taken by itself: only a
// leading ".\" or "./" asks for that directory.
TEST(ConfigPath, RelativePathsStayBelowTheApplicationHome) {
  test::ScratchDirectory home;
  test::ScratchDirectory start;
  // The start directory is also the working directory, so a lookup that fell back on files found
  // there would pick start/lib/start.jar.
  test::ScopedWorkingDirectory cwd(start.path());
  const CLaunchSettings settings = test::settingsOf(home, "");
  const std::string& inHome = settings.applicationHome;
  const std::string& inStart = settings.startDirectory;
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
    EXPECT_EQ(resolveConfigPath(c.path, inHome, inStart), c.expected) << c.path;
  }
}

}  // namespace
}  // namespace qov
