/*
 * Tests fileExists and listDirectory. fileExists reports whether a path exists and treats ? and *
 * in the final component as wildcards. listDirectory takes a folder path that ends in a separator
 * and passes each entry's name and directory flag to a callback until the callback returns false.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/path.h"
#include "tests/support/scratch_directory.h"

namespace qov::platform {
namespace {

TEST(Directory, FileExistsTreatsWildcardsInTheLastComponentAsPatterns) {
  test::ScratchDirectory dir;
  dir.write("data.bin", "x");
  dir.write("sub/inner.txt", "y");
  // Brackets in these folder names check that [ and ] match only themselves.
  dir.write("d [1]/x.jar", "z");
  dir.write("e1/x.jar", "z");
  // A name that starts with a dot checks that wildcards match a leading dot as well.
  dir.write("dots/.cfg", "");
  struct Case {
    std::string pattern;
    bool exists;
  };
  // The parent of each pattern must exist as written, so a wildcard before the last separator
  // finds nothing even where a match exists.
  const Case cases[] = {
      {dir.file("data.bin"), true},
      {dir.file("sub"), true},  // directories exist too
      {dir.file("sub/inner.txt"), true},
      {dir.file("missing.bin"), false},
      {dir.file("*.bin"), true},
      {dir.file("dat?.bin"), true},
      {dir.file("*.none"), false},
      {dir.file("missing/data.bin"), false},
      // Brackets are ordinary characters, not a set of characters.
      {dir.file("d [1]/x.jar"), true},
      {dir.file("d [1]/*.jar"), true},
      {dir.file("e[1]/x.jar"), false},
      // A wildcard matches a leading dot too.
      {dir.file("dots/*.cfg"), true},
      {dir.file("dots/?cfg"), true},
      {dir.file("*"), true},
      {dir.file("data.bin*"), true},
      {dir.file("d*a*.b?n"), true},
      {dir.file("data.bi?x"), false},
      // Only the last component is a pattern, so one directory is listed at most.
      {dir.file("s*b/inner.txt"), false},
      {dir.file("*/inner.txt"), false},
      {dir.file("?ub/*.txt"), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fileExists(c.pattern.c_str()), c.exists) << c.pattern;
}

TEST(Directory, ListingNamesEveryEntryWithItsDirectoryBit) {
  test::ScratchDirectory dir;
  dir.write("a.txt", "x");
  dir.write("b/inner.txt", "y");
  dir.write("c.d/inner.txt", "z");
  std::map<std::string, bool> seen;
  const std::string directory = dir.path().string() + kDirectorySeparator;
  // The callback returns true to go on, and each name must arrive only once.
  listDirectory(directory.c_str(), [&](const char* name, bool isDirectory) {
    EXPECT_TRUE(seen.emplace(name, isDirectory).second) << name << " listed twice";
    return true;
  });
  // The . and .. entries are reported too, as directories, and c.d checks that a dot in a name
  // does not make a folder look like a file.
  const std::map<std::string, bool> expected = {
      {".", true}, {"..", true}, {"a.txt", false}, {"b", true}, {"c.d", true}};
  EXPECT_EQ(seen, expected);
}

TEST(Directory, ListingStopsWhenAskedAndSkipsWhatCannotBeListed) {
  test::ScratchDirectory dir;
  dir.write("a.txt", "x");
  dir.write("b.txt", "x");
  const std::string directory = dir.path().string() + kDirectorySeparator;
  int calls = 0;
  // Returning false on the first entry ends the listing after a single call.
  listDirectory(directory.c_str(), [&](const char*, bool) {
    ++calls;
    return false;
  });
  EXPECT_EQ(calls, 1);

  calls = 0;
  // A folder that cannot be opened produces no calls at all.
  const std::string missing = dir.file("missing") + kDirectorySeparator;
  listDirectory(missing.c_str(), [&](const char*, bool) { return ++calls, true; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace qov::platform
