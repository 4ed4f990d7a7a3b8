#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/environment.h"
#include "tests/support/scratch_directory.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace qov::platform {
namespace {

constexpr char kMarkVariable[] = "QOV_TEST_MARK";
constexpr int kMarkStatus = 7;

// A copy of this program that the tests below start leaves a mark and ends
// before any test runs: the file the variable names, saying whether the
// copy leads a session of its own.
[[maybe_unused]] const bool g_leftMark = [] {
  const std::optional<std::string> mark = environmentVariable(kMarkVariable);
  if (!mark) return false;
  std::ofstream file(*mark + ".part");
#ifdef _WIN32
  file << "started\n";
#else
  file << "started" << (getsid(0) == getpid() ? " own-session" : "") << "\n";
#endif
  file.close();
  std::filesystem::rename(*mark + ".part", *mark);
  std::_Exit(kMarkStatus);
}();

TEST(Process, ExecutablePathNamesThisProgram) {
  const std::filesystem::path path = executablePath();
  EXPECT_EQ(path.stem().string(), "platform_tests");
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(Process, CurrentDirectoryIsTheWorkingDirectory) {
  EXPECT_TRUE(std::filesystem::equivalent(currentDirectory(), std::filesystem::current_path()));
}

std::string firstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// Under a user-mode emulator without binfmt_misc (linux-aarch64's tests run
// under qemu-aarch64-static, QOV_TEST_EMULATOR names it) the kernel cannot run
// a copy of this program: a start must then be reported as failed, never as
// a copy that runs.
bool underEmulator() { return environmentVariable("QOV_TEST_EMULATOR").has_value(); }

TEST(Process, StartsItselfInTheBackgroundWithOneVariableMore) {
  test::ScratchDirectory dir;
  const std::string mark = dir.file("mark");
  if (!startSelfInBackground(kMarkVariable, mark)) {
    EXPECT_TRUE(underEmulator()) << "a copy of this program must start natively";
    return;
  }
  EXPECT_FALSE(environmentVariable(kMarkVariable)) << "this process's own environment is left as it was";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
#ifdef _WIN32
  EXPECT_EQ(firstLine(mark), "started");
#else
  EXPECT_EQ(firstLine(mark), "started own-session");
#endif
}

TEST(Process, RunsItselfAndGivesItsExitStatus) {
  test::ScratchDirectory dir;
  const std::string mark = dir.file("mark");
  const std::optional<int> status = runSelf(kMarkVariable, mark);
  if (!status && underEmulator()) return;
  EXPECT_EQ(status, std::optional<int>(kMarkStatus));
  EXPECT_EQ(firstLine(mark), "started") << "in this process's session";
  EXPECT_FALSE(environmentVariable(kMarkVariable));
}

}  // namespace
}  // namespace qov::platform
