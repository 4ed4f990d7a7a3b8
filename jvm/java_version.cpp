/*
 * Reads version texts the way "%d.%d" would, then treats the old "1.x" Java form as major x, and
 * compares the resulting pairs.
 */
#include "jvm/java_version.h"

#include <cstdint>

namespace qov {
namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One "%d": returns false (and leaves p) when no number starts here.
bool scanInteger(const char*& p, int32_t& value) {
  const char* s = p;
  while (isSpace(*s)) ++s;
  const bool negative = *s == '-';
  if (*s == '+' || *s == '-') ++s;
  if (!isDigit(*s)) return false;
  int64_t magnitude = 0;
  for (; isDigit(*s); ++s) {
    // Accumulation stops once the magnitude passes INT32_MAX, so it stays within int64; later
    // digits are still consumed.
    if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*s - '0');
  }
  // Clamped to the int32 range: "-99999999999" gives INT32_MIN and "99999999999" gives INT32_MAX.
  if (magnitude > INT32_MAX) magnitude = negative ? int64_t(INT32_MAX) + 1 : INT32_MAX;
  value = int32_t(negative ? -magnitude : magnitude);
  p = s;
  return true;
}

}  // namespace

MajorMinor parseMajorMinor(const char* text) {
  MajorMinor version;
  const char* p = text ? text : "";
  if (scanInteger(p, version.major) && *p == '.') {
    ++p;
    scanInteger(p, version.minor);
  }
  return version;
}

MajorMinor parseJavaVersion(const char* text) {
  const MajorMinor version = parseMajorMinor(text);
  // "1.8" becomes 8.0; "1.0" and "17" pass unchanged.
  if (version.major != 1 || version.minor == 0) return version;
  return MajorMinor{version.minor, 0};
}

bool isBelow(const MajorMinor& version, const MajorMinor& required) {
  return version.major < required.major || (version.major == required.major && version.minor < required.minor);
}

}  // namespace qov
