/*
 * Checks how CLineReader splits text. CR LF and LF CR each count as one break, while a repeated CR
 * or LF makes an empty line. A final break adds no line, and a zero byte ends the text.
 */
#include "config/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qov {
namespace {

// Gathers every line readLine yields, copying each view into a std::string so the results compare
// as a vector.
std::vector<std::string> readAll(std::string_view text) {
  CLineReader reader(text);
  std::string_view line;
  std::vector<std::string> lines;
  while (reader.readLine(line)) lines.emplace_back(line);
  return lines;
}

TEST(LineReader, BreaksPairsAndEmptyLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\n\rb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},  // CR, then the pair CR LF
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},  // the pair LF CR, then LF
      {"a\r\n", {"a"}},
      {"a", {"a"}},
      {"\r\n", {""}},
      {" \t a b \t", {" \t a b \t"}},
      {std::string("a\0b\r\nc", 6), {"a"}},
      {"", {}},
  };
  // PrintToString shows the control and zero bytes escaped in a failure message.
  for (const Case& c : cases) EXPECT_EQ(readAll(c.text), c.lines) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace qov
