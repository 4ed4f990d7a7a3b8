// UTF-8 on every system (and the narrow text of POSIX); malformed input still converts.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace qov::platform {
namespace {

// Converts in two passes: a null output with no room gives the needed length, then converting into
// a buffer of exactly that size must report the same length.
std::string narrow(const std::u16string& units) {
  const int32_t n = utf8FromUtf16(units.data(), int32_t(units.size()), nullptr, 0);
  std::string out(size_t(n), '\0');
  EXPECT_EQ(utf8FromUtf16(units.data(), int32_t(units.size()), out.data(), n), n);
  return out;
}

// The same two-pass conversion in the other direction, counting UTF-16 units.
std::u16string wide(const std::string& bytes) {
  const int32_t n = utf16FromUtf8(bytes.data(), int32_t(bytes.size()), nullptr, 0);
  std::u16string out(size_t(n), u'\0');
  EXPECT_EQ(utf16FromUtf8(bytes.data(), int32_t(bytes.size()), out.data(), n), n);
  return out;
}

// A lone high or lone low surrogate becomes a single '?' byte, and the conversion still succeeds.
TEST(TextEncoding, Utf16ToUtf8) {
  struct Case {
    std::u16string units;
    std::string bytes;
  };
  const Case cases[] = {
      {u"abc", "abc"},
      {u"\u00e9", "\xC3\xA9"},
      {u"\u8fd0\u884c", "\xE8\xBF\x90\xE8\xA1\x8C"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t(0xD800)) + u"x", "?x"},  // unpaired surrogate
      {std::u16string(1, char16_t(0xDC00)), "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(narrow(c.units), c.bytes);
}

// Each bad byte gives its own U+FFFD: the overlong pair gives two and the encoded surrogate gives
// three.
TEST(TextEncoding, Utf8ToUtf16) {
  struct Case {
    std::string bytes;
    std::u16string units;
  };
  const Case cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00e9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xFFx", u"\uFFFDx"},          // not a lead byte
      {"\xC3", u"\uFFFD"},            // cut short
      {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(wide(c.bytes), c.units) << c.bytes;
}

// A length of -1 reads up to the zero byte and converts and counts it too, so "ab" gives 3 units
// with the last one zero.
TEST(TextEncoding, ZeroTerminatedInputCountsTheTerminator) {
  EXPECT_EQ(utf16FromUtf8("ab", -1, nullptr, 0), 3);
  char16_t out[3];
  EXPECT_EQ(utf16FromUtf8("ab", -1, out, 3), 3);
  EXPECT_EQ(out[2], u'\0');
}

// Output that cannot hold the whole result gives 0, not a partial count; é needs two UTF-8 bytes
// and only one is offered.
TEST(TextEncoding, TooSmallOutputFails) {
  char16_t out[1];
  EXPECT_EQ(utf16FromUtf8("ab", 2, out, 1), 0);
  char bytes[1];
  EXPECT_EQ(utf8FromUtf16(u"\u00e9", 1, bytes, 1), 0);
}

}  // namespace
}  // namespace qov::platform
