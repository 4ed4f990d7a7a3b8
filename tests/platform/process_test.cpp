#include "platform/process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qov::platform {
namespace {

TEST(Process, ExecutablePathNamesThisProgram) {
  const std::filesystem::path path = executablePath();
  EXPECT_EQ(path.stem().string(), "platform_tests");
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(Process, CurrentDirectoryIsTheWorkingDirectory) {
  EXPECT_TRUE(std::filesystem::equivalent(currentDirectory(), std::filesystem::current_path()));
}

}  // namespace
}  // namespace qov::platform
