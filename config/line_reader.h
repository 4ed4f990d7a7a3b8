// Reads configuration lines from a zero-terminated text.
#pragma once

#include "base/text_buffer.h"

namespace qov {

// A cursor into the text: the span's data pointer moves line by line, its
// length is not used.
class CLineReader : public CSpan<char> {
public:
  explicit CLineReader(const char* text) : CSpan<char>(text, 0) {}

  // Replaces line with the next line and moves past its break: CR LF and
  // LF CR count as one break, any other CR or LF as one each. A zero byte
  // ends the text. False at the end; a last line without a break is still
  // delivered.
  bool readLine(CTextBuffer& line);
};

}  // namespace qov
