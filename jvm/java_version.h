// Java version texts read as major.minor, as the minimum-version rules and
// the multi-release jars compare them.
#pragma once

#include <cstdint>

namespace qov {

struct MajorMinor {
  int32_t major = 0;
  int32_t minor = 0;
};

// Reads "major.minor" as the C scan format "%d.%d" does (leading white
// space, optional sign, digits; "1.6.0_45-b06" gives 1 and 6), ignoring what
// follows. A number that cannot be read counts as 0 ("1" gives 1.0); values
// beyond 32 bits are held at the limit instead of overflowing.
MajorMinor parseMajorMinor(const char* text);

// The system property that names the running Java's version ("1.8", "17"):
// what "minjava" is compared with and multi-release jars are served for.
inline constexpr char kJavaVersionProperty[] = "java.specification.version";

// Reads a Java version (kJavaVersionProperty's value or a "minjava" value)
// as parseMajorMinor does, except that the form of Java 8 and older counts by
// its second number: "1.8" gives 8.0, "17" gives 17.0.
MajorMinor parseJavaVersion(const char* text);

// True when version is below required: a lower major, or the same major and
// a lower minor.
bool isBelow(const MajorMinor& version, const MajorMinor& required);

}  // namespace qov
