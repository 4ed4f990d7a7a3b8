/*
 * Checks that on Windows sideFileStemLength drops the path's last four characters whatever they
 * are, so "abc" leaves an empty stem and "C:\apps\tool" loses "tool".
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/path.h"

namespace qov::platform {
namespace {

// The last four characters go, whatever they are.
TEST(SideFileStem, TheLastFourCharactersGo) {
  struct Case {
    const char* exePath;
    const char* stem;
  };
  const Case cases[] = {
      {"C:\\apps\\tool.exe", "C:\\apps\\tool"},
      {"C:\\apps\\tool", "C:\\apps\\"},
      {"C:\\apps\\tool.bin", "C:\\apps\\tool"},
      {"abc", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sideFileStemLength(c.exePath, std::strlen(c.exePath)), std::strlen(c.stem)) << c.exePath;
  }
}

}  // namespace
}  // namespace qov::platform
