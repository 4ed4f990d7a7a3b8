// Narrow text (the ANSI code page on Windows, UTF-8 elsewhere) and UTF-16
// text for the Java boundary, with the few operations the launcher needs.
#pragma once

#include <string_view>

#include "base/buffer.h"

namespace qov {

class CTextBuffer : public CTerminatedBuffer<char> {
public:
  CTextBuffer() = default;
  // n = -1 takes s up to its zero byte; a null s gives the empty text.
  CTextBuffer(const char* s, int32_t n = -1) : CTerminatedBuffer<char>(s, n) {}
  explicit CTextBuffer(const CSpan<char>& s) : CTerminatedBuffer<char>(s.data(), s.length()) {}

  using CTerminatedBuffer<char>::append;
  void append(char c) { CTerminatedBuffer<char>::append(&c, 1); }

  // The text as a zero-terminated string; "" once the block was released.
  const char* c_str() const { return m_data ? m_data : ""; }

  // Replaces the content with s up to its zero byte (null leaves it empty).
  void assign(const char* s);

  CTextBuffer left(int32_t n) const;

  // The ordering by signed bytes: 0 when equal, negative when this text sorts first.
  int compare(const char* s) const;

  // Replaces the content with n UTF-16 units converted to narrow text.
  void assignFromWide(const char16_t* units, int32_t n);
};

CTextBuffer concat(const CSpan<char>& a, const CSpan<char>& b);
CTextBuffer concat(const CSpan<char>& a, const char* s);

// Upper and lower case for ASCII letters only, whatever the locale.
inline char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether a and b are the same text but for the case of ASCII letters.
bool equalsNoCase(std::string_view a, std::string_view b);

// True when ch is one of the characters of the zero-terminated set.
bool containsChar(const char* set, char ch);

class CWideTextBuffer : public CTerminatedBuffer<char16_t> {
public:
  CWideTextBuffer() = default;
  CWideTextBuffer(const char16_t* s, int32_t n = -1) : CTerminatedBuffer<char16_t>(s, n) {}

  // Replaces the content with narrow text s of n bytes converted to UTF-16.
  // With n = -1 the conversion includes the terminator of s, so the length
  // counts that zero unit too; countToZero(data()) gives the text's units.
  void assignFromMultiByte(const char* s, int32_t n);
};

}  // namespace qov
