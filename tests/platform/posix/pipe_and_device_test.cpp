// Files that are not regular files: opening them must neither wait nor read.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "tests/support/scratch_directory.h"

namespace qov::platform {
namespace {

TEST(ReadOnlyFile, PipesAndDevicesDoNotOpen) {
  test::ScratchDirectory dir;
  const std::string pipe = dir.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {pipe, std::string("/dev/null"), std::string("/dev/zero")}) {
    CReadOnlyFile file;
    EXPECT_FALSE(file.open(path.c_str())) << path;  // a pipe without a writer would block a plain open
    CFileMapping mapping;
    EXPECT_FALSE(mapping.open(path.c_str())) << path;
  }
}

}  // namespace
}  // namespace qov::platform
