/*
 * Checks the three version helpers. parseMajorMinor reads a leading number, a dot and a second
 * number, accepting white space and signs, reading any missing number as 0 and holding values
 * beyond int32 at its limits. parseJavaVersion turns the old "1.x" form into x, and isBelow orders
 * two versions by major number and then by minor.
 */
#include "jvm/java_version.h"

#include <gtest/gtest.h>

namespace qov {
namespace {

TEST(MinimumVersion, ReadsMajorAndMinorAsTheScanFormatDoes) {
  struct Case {
    const char* text;
    int32_t major, minor;
  };
  // Text after the minor number is ignored, so "1.6.0_45-b06" reads as 1.6 and "17.0.15+6-…" reads
  // as 17.0.
  const Case cases[] = {
      {"1.6", 1, 6},
      {"1.6.0_45-b06", 1, 6},
      {"20.45-b01", 20, 45},
      {"17.0.15+6-Debian-1deb12u1", 17, 0},
      {"  1. 4", 1, 4},  // white space before either number
      {"+1.-2", 1, -2},
      {"17", 17, 0},  // a missing number counts as 0
      {"17-ea", 17, 0},
      {"1.x", 1, 0},
      {"abc", 0, 0},
      {"", 0, 0},
      {"99999999999999.1", INT32_MAX, 1},  // held at the limit, never overflowing
      {"-99999999999999.1", INT32_MIN, 1},
  };
  for (const Case& c : cases) {
    const MajorMinor v = parseMajorMinor(c.text);
    EXPECT_EQ(v.major, c.major) << c.text;
    EXPECT_EQ(v.minor, c.minor) << c.text;
  }
  // A null string is accepted and reads like an empty one.
  EXPECT_EQ(parseMajorMinor(nullptr).major, 0);
}

TEST(MinimumVersion, JavaVersionsOfTheOldFormCountByTheirSecondNumber) {
  struct Case {
    const char* text;
    int32_t major, minor;
  };
  // A leading 1 with a non-zero minor is replaced by that minor, so "1.8" becomes 8.0, while "1",
  // "1.0" and "2.1" keep their own numbers.
  const Case cases[] = {
      {"1.8", 8, 0},  {"1.6.0_45", 6, 0}, {"17", 17, 0}, {"11.0.2", 11, 0},
      {"1", 1, 0},    {"1.0", 1, 0},      {"2.1", 2, 1}, {"", 0, 0},
  };
  for (const Case& c : cases) {
    const MajorMinor v = parseJavaVersion(c.text);
    EXPECT_EQ(v.major, c.major) << c.text;
    EXPECT_EQ(v.minor, c.minor) << c.text;
  }
}

TEST(MinimumVersion, ComparesMajorFirst) {
  struct Case {
    MajorMinor vm, required;
    bool below;
  };
  // {1, 9} is below {2, 0} because the major number decides before the minor 9 is looked at.
  const Case cases[] = {
      {{1, 4}, {1, 5}, true},  {{1, 4}, {1, 4}, false}, {{1, 5}, {1, 4}, false},
      {{20, 45}, {1, 6}, false}, {{1, 9}, {2, 0}, true},  {{17, 0}, {99, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isBelow(c.vm, c.required), c.below)
        << c.vm.major << "." << c.vm.minor << " vs " << c.required.major << "." << c.required.minor;
  }
}

}  // namespace
}  // namespace qov
