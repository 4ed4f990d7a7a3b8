// Reads configuration lines from a text.
#pragma once

#include <string_view>

namespace qov {

class CLineReader {
public:
  // The text ends at its first zero byte.
  explicit CLineReader(std::string_view text) : m_rest(text.substr(0, text.find('\0'))) {}

  // Gives the next line and moves past its break: CR LF and LF CR count as
  // one break, any other CR or LF as one each. False at the end; a last line
  // without a break is still delivered. The line lies in the text.
  bool readLine(std::string_view& line);

private:
  std::string_view m_rest;
};

}  // namespace qov
