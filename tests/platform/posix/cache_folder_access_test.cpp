// Who may write the cache: the POSIX side, where modes and owners tell.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/cache_folder.h"
#include "tests/support/environment.h"
#include "tests/support/scratch_directory.h"

namespace qov::platform {
namespace {

TEST(CacheFolder, RootFromTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* root;
  };
  // An absolute XDG_CACHE_HOME is used as it is. A relative or empty one falls back to
  // HOME/.cache, and without an absolute HOME the root is empty.
  const Case cases[] = {
      {"/var/cache/u", "/home/u", "/var/cache/u/qov/"},
      {"relative/cache", "/home/u", "/home/u/.cache/qov/"},  // XDG ignores a relative value
      {"", "/home/u", "/home/u/.cache/qov/"},
      {nullptr, "/home/u", "/home/u/.cache/qov/"},
      {nullptr, "relative", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // Each case gets its own scoped environment, so one case's settings do not reach the next.
    test::ScopedEnvironment environment;
    environment.set("XDG_CACHE_HOME", c.xdg);
    environment.set("HOME", c.home);
    EXPECT_EQ(cacheRoot(), c.root) << "case " << &c - cases;
  }
}

TEST(CacheFolder, MadeForTheUserAlone) {
  test::ScratchDirectory dir;
  test::ScopedEnvironment environment;
  environment.set("XDG_CACHE_HOME", dir.path().string().c_str());
  std::string failure;
  ASSERT_FALSE(openCacheFolder("class-data", failure).empty()) << failure;
  // Both the qov root and the subfolder are checked, and each must have exactly 0700 in its
  // permission bits.
  for (const std::string& folder : {dir.file("qov"), dir.file("qov/class-data")}) {
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
}

// A folder that others could have written may hold an archive of theirs,
// which the runtime would map into the application: never used.
TEST(CacheFolder, RefusedWhenOthersCouldWriteIt) {
  struct Case {
    const char* folder;
    mode_t mode;
    bool refused;
  };
  // Only write permission for the group or for others refuses a folder. 0755 passes, while 0770
  // (group write), 0703 (others write) and 0777 are refused, whether set on the root or on the
  // subfolder.
  const Case cases[] = {
      {"qov", 0755, false},
      {"qov", 0770, true},
      {"qov", 0703, true},
      {"qov/class-data", 0700, false},
      {"qov/class-data", 0777, true},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    test::ScopedEnvironment environment;
    environment.set("XDG_CACHE_HOME", dir.path().string().c_str());
    std::string failure;
    ASSERT_FALSE(openCacheFolder("class-data", failure).empty()) << failure;
    // The folders are made first and their mode changed afterwards, so the second open meets
    // folders that already exist.
    ASSERT_EQ(chmod(dir.file(c.folder).c_str(), c.mode), 0);
    failure.clear();
    const std::string folder = openCacheFolder("class-data", failure);
    EXPECT_EQ(folder.empty(), c.refused) << "case " << &c - cases;
    if (c.refused) {
      EXPECT_EQ(failure, dir.file(c.folder) + " is writable by users other than its owner") << "case " << &c - cases;
    }
  }
}

}  // namespace
}  // namespace qov::platform
