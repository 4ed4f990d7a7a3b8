/*
 * Checks that on POSIX sideFileStemLength keeps a path whole unless the file name ends in a dot
 * and 1 to 4 ASCII letters, which it drops.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/path.h"

namespace qov::platform {
namespace {

// Only 1 to 4 ASCII letters after the file name's last dot count as an
// extension.
TEST(SideFileStem, ALetterExtensionGoesOtherwiseTheWholePathStays) {
  struct Case {
    const char* exePath;
    const char* stem;
  };
  // Each case pairs a path with its expected stem, and only the stem's length is compared:
  // "/opt/app/tool.Jpeg" must give 13, while "/opt/my.d/tool" must keep all 14 because a dot in a
  // directory name does not count.
  const Case cases[] = {
      {"/opt/app/tool.exe", "/opt/app/tool"},
      {"/opt/app/tool.bin", "/opt/app/tool"},
      {"tool.sh", "tool"},
      {"/opt/app/tool.Jpeg", "/opt/app/tool"},
      {"/opt/app/app.tar.gz", "/opt/app/app.tar"},
      {"/opt/app/tool", "/opt/app/tool"},
      {"/opt/app/hello-app", "/opt/app/hello-app"},
      {"/opt/app/hello-1.0", "/opt/app/hello-1.0"},
      {"/opt/app/app.v2", "/opt/app/app.v2"},
      {"/opt/app/tool.class", "/opt/app/tool.class"},
      {"/opt/app/tool.", "/opt/app/tool."},
      {"/opt/app/tool.é", "/opt/app/tool.é"},  // ASCII letters only
      {"/opt/my.d/tool", "/opt/my.d/tool"},
      {"/opt/app/.tool", "/opt/app/.tool"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sideFileStemLength(c.exePath, std::strlen(c.exePath)), std::strlen(c.stem)) << c.exePath;
  }
}

}  // namespace
}  // namespace qov::platform
