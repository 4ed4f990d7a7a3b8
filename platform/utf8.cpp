// UTF-8 and UTF-16, the same on every system. Malformed input never fails a
// conversion: an unpaired surrogate becomes '?', as the Windows default
// character does, and a malformed UTF-8 byte becomes U+FFFD.
#include <cstring>

#include "platform/text_encoding.h"

namespace qov::platform {
namespace {

// Collects output units and counts them; writes only while room remains.
template <class Unit>
class Sink {
public:
  Sink(Unit* out, int32_t outSize) : m_out(out), m_room(out ? outSize : 0) {}
  void put(Unit u) {
    if (m_out && m_count < m_room) m_out[m_count] = u;
    ++m_count;
  }
  int32_t result() const { return m_out && m_count > m_room ? 0 : m_count; }

private:
  Unit* m_out;
  int32_t m_room;
  int32_t m_count = 0;
};

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes one UTF-8 sequence at s (n bytes left); returns its code point, or
// U+FFFD with length 1 when the bytes are malformed.
char32_t decodeUtf8(const unsigned char* s, int32_t n, int32_t& length) {
  length = 1;
  const unsigned char b = s[0];
  if (b < 0x80) return b;
  int32_t extra;
  char32_t cp;
  char32_t minimum;
  if ((b & 0xE0) == 0xC0) {
    extra = 1, cp = b & 0x1F, minimum = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, cp = b & 0x0F, minimum = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, cp = b & 0x07, minimum = 0x10000;
  } else {
    return 0xFFFD;
  }
  if (extra >= n) return 0xFFFD;
  for (int32_t i = 1; i <= extra; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  length = extra + 1;
  return cp;
}

}  // namespace

int32_t utf8FromUtf16(const char16_t* units, int32_t n, char* out, int32_t outSize) {
  if (!units || n <= 0) return 0;
  Sink<char> sink(out, outSize);
  for (int32_t i = 0; i < n; ++i) {
    char32_t cp = units[i];
    if (isHigh(units[i]) && i + 1 < n && isLow(units[i + 1])) {
      cp = 0x10000 + ((char32_t(units[i]) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
      ++i;
    } else if (isHigh(units[i]) || isLow(units[i])) {
      cp = '?';
    }
    if (cp < 0x80) {
      sink.put(char(cp));
    } else if (cp < 0x800) {
      sink.put(char(0xC0 | (cp >> 6)));
      sink.put(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      sink.put(char(0xE0 | (cp >> 12)));
      sink.put(char(0x80 | ((cp >> 6) & 0x3F)));
      sink.put(char(0x80 | (cp & 0x3F)));
    } else {
      sink.put(char(0xF0 | (cp >> 18)));
      sink.put(char(0x80 | ((cp >> 12) & 0x3F)));
      sink.put(char(0x80 | ((cp >> 6) & 0x3F)));
      sink.put(char(0x80 | (cp & 0x3F)));
    }
  }
  return sink.result();
}

int32_t utf16FromUtf8(const char* text, int32_t n, char16_t* out, int32_t outSize) {
  if (!text || n == 0) return 0;
  if (n < 0) n = int32_t(std::strlen(text)) + 1;  // the terminator is converted too
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  Sink<char16_t> sink(out, outSize);
  for (int32_t i = 0; i < n;) {
    int32_t length;
    const char32_t cp = decodeUtf8(s + i, n - i, length);
    i += length;
    if (cp >= 0x10000) {
      sink.put(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
      sink.put(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      sink.put(char16_t(cp));
    }
  }
  return sink.result();
}

}  // namespace qov::platform
