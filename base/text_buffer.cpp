/*
 * Provides byte-wise comparison, case-blind ASCII equality, character search and conversions
 * between narrow and UTF-16 text for the two text buffer types. Both conversions measure first
 * with no destination, then size the buffer, which also places its terminator, and convert into
 * it.
 */
#include "base/text_buffer.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace qov {
namespace {

// The difference of the first differing bytes (signed), with bytes past either
// end read as 0.
int compareBytes(const char* a, int32_t aLength, const char* b, int32_t bLength) {
  const int32_t k = std::min(aLength, bLength);
  int32_t i = 0;
  while (i < k && a[i] == b[i]) ++i;
  // Example: "ab" against "abc" stops at 2 and gives 0 - 'c', which is negative; bytes from 0x80
  // up read as negative, so they sort before ASCII.
  const signed char x = i < aLength ? static_cast<signed char>(a[i]) : 0;
  const signed char y = i < bLength ? static_cast<signed char>(b[i]) : 0;
  return x - y;
}

}  // namespace

void CTextBuffer::assign(const char* s) {
  setLength(0);
  append(s, -1);
}

// Clamping keeps a negative n from meaning "up to the zero": left(-1) is empty, and left(10) of
// "abc" is "abc".
CTextBuffer CTextBuffer::left(int32_t n) const { return CTextBuffer(m_data, std::clamp(n, 0, m_length)); }

int CTextBuffer::compare(const char* s) const {
  return compareBytes(m_data, m_length, s, countToZero(s));
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

void CTextBuffer::assignFromWide(const char16_t* units, int32_t n) {
  const int32_t m = n > 0 ? platform::narrowFromUtf16(units, n, nullptr, 0) : 0;
  setLength(m);
  if (m > 0) platform::narrowFromUtf16(units, n, m_data, m + 1);
}

CTextBuffer concat(const CSpan<char>& a, const CSpan<char>& b) {
  CTextBuffer result(a);
  result.append(b);
  return result;
}

CTextBuffer concat(const CSpan<char>& a, const char* s) {
  CTextBuffer result(a);
  result.append(s, -1);
  return result;
}

bool containsChar(const char* set, char ch) {
  // A zero never matches, since the loop stops before the set's terminator.
  if (!set || ch == '\0') return false;
  for (; *set; ++set) {
    if (*set == ch) return true;
  }
  return false;
}

void CWideTextBuffer::assignFromMultiByte(const char* s, int32_t n) {
  setLength(m_length);
  const int32_t m = s && n != 0 ? platform::utf16FromNarrow(s, n, nullptr, 0) : 0;
  setLength(m);
  if (m > 0) platform::utf16FromNarrow(s, n, m_data, m + 1);
}

}  // namespace qov
