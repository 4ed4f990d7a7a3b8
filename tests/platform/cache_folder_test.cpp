/*
 * Tests the cache helpers against a scratch folder. openCacheFolder creates or reopens qov/<name>/
 * under the cache root and returns it with a trailing separator. An empty result means failure,
 * with the reason in its out string. listCacheFiles, renameCacheFile and removeCacheFile then work
 * on the plain files of one such folder.
 */
#include "platform/cache_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/path.h"
#include "tests/support/environment.h"
#include "tests/support/scratch_directory.h"

namespace qov::platform {
namespace {

// The cache below a scratch folder, whichever variable this system reads.
class CacheFolderTest : public ::testing::Test {
protected:
  // Both variables point at the scratch folder, so the root lands there whichever one this system
  // reads.
  CacheFolderTest() {
    m_environment.set("XDG_CACHE_HOME", m_dir.path().string().c_str());
    m_environment.set("LOCALAPPDATA", m_dir.path().string().c_str());
  }
  // The expected root is the scratch path, then qov, then a separator.
  std::string root() const { return m_dir.file("qov") + kDirectorySeparator; }

  test::ScratchDirectory m_dir;
  test::ScopedEnvironment m_environment;
};

TEST_F(CacheFolderTest, SubfolderIsMadeBelowTheRootAndOpensAgain) {
  std::string failure;
  const std::string folder = openCacheFolder("class-data", failure);
  EXPECT_EQ(folder, root() + "class-data" + kDirectorySeparator) << failure;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(openCacheFolder("class-data", failure), folder);
}

// Clean-up works from these: a subfolder's files are never another
// folder's, and a rename replaces the file in one step.
TEST_F(CacheFolderTest, FilesOfOneFolderOnly) {
  std::string failure;
  const std::string folder = openCacheFolder("class-data", failure);
  ASSERT_FALSE(folder.empty()) << failure;
  ASSERT_FALSE(openCacheFolder("runtimes", failure).empty()) << failure;
  m_dir.write("qov/class-data/a.jsa", "aaaa");
  m_dir.write("qov/class-data/b.tmp", "bb");
  m_dir.write("qov/class-data/inner/c.jsa", "c");
  m_dir.write("qov/runtimes/d.jsa", "d");

  // The listing leaves out the inner subfolder and the sibling runtimes folder. It is sorted by
  // name so that the checks do not depend on the order of the listing.
  std::vector<CacheFile> files = listCacheFiles(folder);
  std::sort(files.begin(), files.end(), [](const CacheFile& x, const CacheFile& y) { return x.name < y.name; });
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "a.jsa");
  EXPECT_EQ(files[0].size, 4);
  EXPECT_LE(files[0].modified, secondsNow());
  EXPECT_GT(files[0].modified, secondsNow() - 3600);
  EXPECT_EQ(files[1].name, "b.tmp");

  // Renaming b.tmp onto the existing a.jsa replaces it, leaving one file with b.tmp's size of 2.
  EXPECT_TRUE(renameCacheFile(folder, "b.tmp", "a.jsa"));
  files = listCacheFiles(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].size, 2);
  EXPECT_TRUE(removeCacheFile(folder, "a.jsa"));
  // Removing a file that is already gone returns false.
  EXPECT_FALSE(removeCacheFile(folder, "a.jsa"));
  EXPECT_TRUE(listCacheFiles(folder).empty());
  EXPECT_TRUE(std::filesystem::exists(m_dir.file("qov/runtimes/d.jsa")));
}

}  // namespace
}  // namespace qov::platform
