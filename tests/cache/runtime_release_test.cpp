/*
 * Tests reading a runtime's feature release. featureReleaseOf takes it from the JAVA_VERSION line
 * of a release text, and runtimeFeatureRelease finds the release file above a runtime library.
 */
#include "cache/runtime_release.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_directory.h"

namespace qov {
namespace {

TEST(RuntimeRelease, FeatureReleaseOfTheReleaseText) {
  struct Case {
    const char* text;
    int32_t release;
  };
  // "1.8.0_452" gives 8, from the second number of the old 1.x form. Quotes are optional and CRLF
  // endings are accepted. IMPLEMENTOR_JAVA_VERSION gives 0, so the key must match as a whole, and
  // a missing key gives 0.
  const Case cases[] = {
      {"IMPLEMENTOR=\"Debian\"\nJAVA_RUNTIME_VERSION=\"17.0.15+6\"\nJAVA_VERSION=\"17.0.15\"\n", 17},
      {"JAVA_VERSION=\"25\"\r\nOS_NAME=\"Linux\"\r\n", 25},
      {"JAVA_VERSION=\"1.8.0_452\"\n", 8},
      {"JAVA_VERSION=11.0.2\n", 11},
      {"IMPLEMENTOR_JAVA_VERSION=\"21\"\n", 0},
      {"OS_NAME=\"Linux\"\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(featureReleaseOf(c.text), c.release) << c.text;
}

// The release file lies in the runtime's home, some folders above the library.
TEST(RuntimeRelease, FoundAboveTheLibrary) {
  struct Case {
    const char* release;
    const char* library;
    int32_t found;
  };
  // Only the release file is written, so the library path need not exist. The layouts are
  // lib/server, bin/server and jre/lib/<architecture>/server, each resolving to the same
  // jdk/release.
  const Case cases[] = {
      {"jdk/release", "jdk/lib/server/libjvm.so", 17},
      {"jdk/release", "jdk/bin/server/jvm.dll", 17},
      {"jdk/release", "jdk/jre/lib/amd64/server/libjvm.so", 17},
      {"jdk/release", "jdk/jre/lib/aarch64/server/libjvm.so", 17},
      {"elsewhere/release", "jdk/lib/server/libjvm.so", 0},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    dir.write(c.release, "JAVA_VERSION=\"17.0.15\"\n");
    EXPECT_EQ(runtimeFeatureRelease(dir.file(c.library)), c.found) << c.library;
  }
}

}  // namespace
}  // namespace qov
