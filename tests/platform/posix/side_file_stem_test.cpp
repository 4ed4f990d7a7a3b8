#include <gtest/gtest.h>

#include <cstring>

#include "platform/path.h"

namespace qov::platform {
namespace {

TEST(SideFileStem, TheExtensionGoesOtherwiseTheWholePathStays) {
  struct Case {
    const char* exePath;
    const char* stem;
  };
  const Case cases[] = {
      {"/opt/app/tool.exe", "/opt/app/tool"}, {"/opt/app/tool.bin", "/opt/app/tool"},
      {"/opt/app/tool", "/opt/app/tool"},     {"/opt/app/hello-app", "/opt/app/hello-app"},
      {"/opt/my.d/tool", "/opt/my.d/tool"},   {"/opt/app/.tool", "/opt/app/.tool"},
      {"tool.sh", "tool"},                    {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sideFileStemLength(c.exePath, std::strlen(c.exePath)), std::strlen(c.stem)) << c.exePath;
  }
}

}  // namespace
}  // namespace qov::platform
