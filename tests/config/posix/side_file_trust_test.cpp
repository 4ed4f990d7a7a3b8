// What POSIX systems let others do to a side file: make it a pipe that never
// delivers, write it through its mode bits, or own it outright.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/launch_settings.h"
#include "tests/support/scratch_directory.h"

namespace qov {
namespace {

constexpr uid_t kStranger = 54321;

TEST(SideFile, APipeIsPassedOverWithoutWaiting) {
  test::ScratchDirectory dir;
  const std::string exe = dir.write("tool", "MZ");
  ASSERT_EQ(mkfifo(dir.file("tool.cfg").c_str(), 0600), 0);
  dir.write("tool.config", "minjre 1.6");
  // Opening the pipe would wait for ever for a writer.
  EXPECT_EQ(readLaunchSettings(exe, "minjre 1.4").minimumJre, "1.6");
}

TEST(SideFile, OneOthersCouldHaveWrittenIsIgnored) {
  const bool administrator = geteuid() == 0;
  struct Case {
    const char* what;
    mode_t mode;
    uid_t sideOwner;  // the executable's owner is the running user unless exeOwner is set
    uid_t exeOwner;
    std::string refusal;  // empty when the side file is read
  };
  const uid_t me = geteuid();
  const Case cases[] = {
      {"mine, writable by me only", 0644, me, me, ""},
      {"writable by the group", 0664, me, me, "writable by users other than its owner"},
      {"writable by everyone", 0602, me, me, "writable by users other than its owner"},
      {"the executable's owner's", 0644, kStranger, kStranger, ""},
      {"a stranger's", 0644, kStranger, me,
       "owned by user " + std::to_string(kStranger) + ", neither you nor the executable's owner"},
  };
  for (const Case& c : cases) {
    const bool changesOwners = c.sideOwner != me || c.exeOwner != me;
    if (changesOwners && !administrator) continue;  // only the administrator gives files away
    test::ScratchDirectory dir;
    const std::string exe = dir.write("tool", "MZ");
    const std::string side = dir.write("tool.cfg", "minjre 1.5\n");
    ASSERT_EQ(chmod(side.c_str(), c.mode), 0) << c.what;
    ASSERT_EQ(chown(side.c_str(), c.sideOwner, gid_t(-1)), 0) << c.what;
    ASSERT_EQ(chown(exe.c_str(), c.exeOwner, gid_t(-1)), 0) << c.what;
    const CLaunchSettings settings = readLaunchSettings(exe, "minjre 1.4");
    EXPECT_EQ(settings.minimumJre, c.refusal.empty() ? "1.5" : "1.4") << c.what;
    const std::vector<std::string> refusal{"side file " + side + " ignored: " + c.refusal};
    EXPECT_EQ(settings.warnings, c.refusal.empty() ? std::vector<std::string>() : refusal) << c.what;
  }
}

}  // namespace
}  // namespace qov
