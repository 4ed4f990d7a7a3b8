#include "archive/jar_manifest.h"

#include "base/text_buffer.h"

namespace qov {
namespace {

// The next line of text at pos (CR LF, LF or CR ends it); false at the end.
bool nextLine(std::string_view text, size_t& pos, std::string_view& line) {
  if (pos >= text.size()) return false;
  const size_t end = text.find_first_of("\r\n", pos);
  line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
  pos = end == std::string_view::npos ? text.size() : end + 1;
  if (end != std::string_view::npos && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  return true;
}

}  // namespace

// Lines are "Name: value": the name ends at the first ':', which a space
// follows; a line that starts with a space continues the header before it;
// the first empty line ends the main section. Of two attributes of one name
// the later counts, as java.util.jar keeps them. A line of any other shape
// makes java.util.jar refuse the whole manifest: here it then holds nothing.
std::optional<std::string> mainAttribute(std::string_view manifest, std::string_view name) {
  std::optional<std::string> value;
  bool afterHeader = false;
  bool inAttribute = false;
  size_t pos = 0;
  std::string_view line;
  while (nextLine(manifest, pos, line) && !line.empty()) {
    if (line.front() == ' ') {
      if (!afterHeader) return std::nullopt;  // it continues nothing
      if (inAttribute) value->append(line.substr(1));
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == line.size() || line[colon + 1] != ' ') {
      return std::nullopt;
    }
    afterHeader = true;
    inAttribute = equalsNoCase(line.substr(0, colon), name);
    if (inAttribute) value = std::string(line.substr(colon + 2));
  }
  return value;
}

}  // namespace qov
