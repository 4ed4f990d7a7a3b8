/*
 * Tests the cache clean-up. filesToRemove picks which files of a listing go, from each name's
 * role, the limits and the current time, and cleanCacheFolder applies the same rules to one folder
 * on disk. roleByLetter gives every test name its role by its first letter.
 */
#include "cache/cache_cleanup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/path.h"
#include "tests/support/scratch_directory.h"

namespace qov {
namespace {

// Roles by the name's first letter: i(n use), c(ached), u(nfinished),
// s(tale), anything else foreign.
CacheFileRole roleByLetter(const std::string& name) {
  // For an empty name, name[0] is the string's terminating zero, so the default case makes it
  // Foreign.
  switch (name[0]) {
    case 'i': return CacheFileRole::InUse;
    case 'c': return CacheFileRole::Cached;
    case 'u': return CacheFileRole::Unfinished;
    case 's': return CacheFileRole::Stale;
    default: return CacheFileRole::Foreign;
  }
}

TEST(CacheCleanup, WhatGoes) {
  constexpr int64_t now = 100000;
  struct Case {
    const char* what;
    std::vector<platform::CacheFile> files;
    CacheLimits limits;
    std::vector<std::string> removed;
  };
  // The case names show how CacheLimits is read. An unfinished file goes once it is more than 60
  // seconds old: u-old at now - 61 goes, and u-new at now - 59 stays. In the byte case, three
  // 40-byte files total 120 against 90; removing c-a, the oldest cached file, leaves 80, so c-b
  // stays. In the count case, the limit of 2 against four counted files removes c-old (time 100)
  // and c-mid (time 200), never i, although i is oldest.
  const Case cases[] = {
      {"within limits, nothing goes", {{"i", 10, now}, {"c1", 10, 1}}, {2, 100, 60}, {}},
      {"stale goes at once", {{"s1", 1, now}, {"c1", 1, 1}}, {10, 100, 60}, {"s1"}},
      {"unfinished goes once old enough",
       {{"u-old", 1, now - 61}, {"u-new", 1, now - 59}},
       {10, 100, 60},
       {"u-old"}},
      {"too many: oldest cached first, never the one in use",
       {{"c-new", 1, 300}, {"i", 1, 10}, {"c-old", 1, 100}, {"c-mid", 1, 200}},
       {2, 100, 60},
       {"c-old", "c-mid"}},
      {"too large: oldest first until the bytes fit",
       {{"c-a", 40, 1}, {"c-b", 40, 2}, {"i", 40, 3}},
       {10, 90, 60},
       {"c-a"}},
      {"unused too long goes within the limits too, never the one in use",
       {{"c-old", 1, now - 31}, {"c-new", 1, now - 29}, {"i", 1, 1}},
       {10, 100, 60, 30},
       {"c-old"}},
      {"equal times go by name", {{"c-b", 1, 5}, {"c-a", 1, 5}}, {1, 100, 60}, {"c-a"}},
      {"the one in use alone over the limit stays", {{"i", 500, 1}}, {1, 100, 60}, {}},
      {"foreign files neither go nor count", {{"x1", 500, 1}, {"x2", 1, 1}, {"c", 1, 1}}, {1, 100, 60}, {}},
      {"unfinished and stale files do not count",
       {{"u", 500, now}, {"s", 500, now}, {"c", 1, 1}},
       {1, 100, 60},
       {"s"}},
  };
  // removed is compared as an ordered vector, so the order of removal is part of what is checked.
  for (const Case& c : cases) EXPECT_EQ(filesToRemove(c.files, roleByLetter, c.limits, now), c.removed) << c.what;
}

TEST(CacheCleanup, RemovesFromItsOwnFolderOnly) {
  test::ScratchDirectory dir;
  dir.write("mine/s-stale", "x");
  dir.write("mine/c-kept", "x");
  dir.write("mine/inner/s-nested", "x");
  dir.write("other/s-stale", "x");
  // The folder is passed with a trailing separator.
  const std::string folder = dir.file("mine") + platform::kDirectorySeparator;
  // Only mine/s-stale is removed. The nested folder and the sibling folder are not entered, so the
  // count is 1.
  EXPECT_EQ(cleanCacheFolder(folder, roleByLetter, CacheLimits{10, 100, 60}), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("mine/s-stale")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("mine/c-kept")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("mine/inner/s-nested")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("other/s-stale")));
}

}  // namespace
}  // namespace qov
