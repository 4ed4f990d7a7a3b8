/*
 * Exercises CTextBuffer and CWideTextBuffer. The tests cover construction from null, counted and
 * zero-terminated text, assignment, a clamped left, comparison by signed bytes, case folding
 * limited to ASCII letters, concatenation, character search, and conversion between narrow and
 * 16-bit text.
 */
#include "base/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/text.h"

namespace qov {
namespace {

using test::text;

// Maps any compare result to -1, 0 or 1, so that cases state only its sign; for example sign(-7)
// is -1.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(TextBuffer, Construction) {
  // A null pointer gives an empty buffer both with one argument and with -1, and c_str still
  // returns a readable empty string.
  EXPECT_EQ(CTextBuffer(nullptr).length(), 0);
  EXPECT_STREQ(CTextBuffer(nullptr, -1).c_str(), "");
  EXPECT_EQ(text(CTextBuffer("abc")), "abc");
  EXPECT_EQ(text(CTextBuffer("abcdef", 2)), "ab");
  // Length is authoritative: a zero byte inside the data is kept.
  CTextBuffer withZero("a\0b", 3);
  // The copy keeps all three bytes rather than stopping at the zero.
  EXPECT_EQ(CTextBuffer(withZero).length(), 3);
}

TEST(TextBuffer, AssignReplacesTheContent) {
  CTextBuffer buffer("something long enough");
  buffer.assign("ab");
  EXPECT_EQ(text(buffer), "ab");
  buffer.assign(nullptr);
  EXPECT_EQ(buffer.length(), 0);
  EXPECT_STREQ(buffer.c_str(), "");
}

TEST(TextBuffer, LeftIsClampedToTheText) {
  struct Case {
    const char* what;
    CTextBuffer result;
    const char* expected;
  };
  const CTextBuffer ab("ab");
  // left clamps its count to 0..length: 4 of "ab" gives "ab", and -1 gives "".
  const Case cases[] = {
      {"left 4 of ab", ab.left(4), "ab"},
      {"left 1 of ab", ab.left(1), "a"},
      {"left -1 of ab", ab.left(-1), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.result), c.expected) << c.what;
}

TEST(TextBuffer, CompareIsBySignedBytes) {
  struct Case {
    const char* text;
    const char* other;
    int expectedSign;
  };
  // 0xE9 read as a signed char is -23, below 'a' at 97. "B" at 66 sorts before "a", which shows
  // that compare does no case folding.
  const Case cases[] = {
      {"abc", "abd", -1}, {"abc", "ab", 1},       {"abc", "abc", 0},      {"", "", 0},
      {"", "a", -1},      {"ab", "abc", -1},      {"\xE9", "a", -1},  // 0xE9 is negative as a signed byte
      {"B", "a", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(CTextBuffer(c.text).compare(c.other)), c.expectedSign) << c.text << " vs " << c.other;
  }
  // A null argument compares below "a".
  EXPECT_GT(CTextBuffer("a").compare(nullptr), 0);
}

TEST(TextBuffer, EqualsNoCaseFoldsAsciiLettersOnly) {
  struct Case {
    const char* text;
    const char* other;
    bool equal;
  };
  // Only A-Z and a-z fold. '[' and '{' differ by 32, as a case pair does, and so do '@' and '`',
  // yet both pairs stay unequal, as do 0xC9 and 0xE9.
  const Case cases[] = {
      {"QOV:", "qov:", true}, {"Multi-Release", "multi-release", true}, {"qov;", "qov:", false},
      {"ab", "ABC", false},   {"\xC9", "\xE9", false},  // no folding outside ASCII
      {"[", "{", false},       {"@", "`", false},  // neighbours of the letters stay apart
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(equalsNoCase(c.text, c.other), c.equal) << c.text << " vs " << c.other;
}

TEST(TextBuffer, Concat) {
  EXPECT_EQ(text(concat(CTextBuffer("ab"), CTextBuffer("cd"))), "abcd");
  EXPECT_EQ(text(concat(CTextBuffer("qov:"), "x\\y")), "qov:x\\y");
  // A null right side adds nothing.
  EXPECT_EQ(text(concat(CTextBuffer(""), nullptr)), "");
}

TEST(TextBuffer, ContainsChar) {
  EXPECT_TRUE(containsChar("csie", 'e'));
  EXPECT_FALSE(containsChar("csie", 'x'));
  EXPECT_FALSE(containsChar("", 'c'));
  // The terminator is not a match, so searching for '\0' is false even though the string ends in
  // one.
  EXPECT_FALSE(containsChar("csie", '\0'));
}

TEST(TextBuffer, AssignFromWide) {
  CTextBuffer buffer("old");
  const char16_t hello[] = u"hello";
  buffer.assignFromWide(hello, 5);
  EXPECT_EQ(text(buffer), "hello");
  // Only the given count is converted, so "he" comes from the first two units and the source needs
  // no zero.
  buffer.assignFromWide(hello, 2);  // no terminator needed in the source
  EXPECT_EQ(text(buffer), "he");
  buffer.assignFromWide(hello, 0);
  EXPECT_EQ(buffer.length(), 0);
  EXPECT_EQ(buffer.data()[0], '\0');
}

TEST(WideTextBuffer, AssignFromMultiByteCountsTheTerminatorOfAZeroTerminatedText) {
  CWideTextBuffer wide;
  // -1 makes the conversion include the source's zero, so length is 4 while countToZero finds 3.
  wide.assignFromMultiByte("abc", -1);
  EXPECT_EQ(wide.length(), 4);
  EXPECT_EQ(countToZero(wide.data()), 3);
  EXPECT_EQ(wide.data()[0], u'a');

  // An explicit count converts exactly that many characters and adds none to the length.
  wide.assignFromMultiByte("abc", 2);
  EXPECT_EQ(wide.length(), 2);
  wide.assignFromMultiByte("", 0);
  EXPECT_EQ(wide.length(), 0);
  EXPECT_EQ(wide.data()[0], u'\0');
}

TEST(WideTextBuffer, AsciiRoundTrip) {
  CWideTextBuffer wide;
  wide.assignFromMultiByte("com.example.Main", -1);
  CTextBuffer narrow;
  // countToZero leaves the wide zero out of the conversion, so the narrow text is exactly the 16
  // characters.
  narrow.assignFromWide(wide.data(), countToZero(wide.data()));
  EXPECT_EQ(text(narrow), "com.example.Main");
}

}  // namespace
}  // namespace qov
