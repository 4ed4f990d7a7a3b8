/*
 * Splits a text into lines, each handed out as a view into the text, and steps past the break that
 * ends it.
 */
#include "config/line_reader.h"

namespace qov {
namespace {

bool isBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool CLineReader::readLine(std::string_view& line) {
  if (m_rest.empty()) return false;
  size_t next = m_rest.find_first_of("\r\n");
  if (next == std::string_view::npos) next = m_rest.size();
  line = m_rest.substr(0, next);
  if (next < m_rest.size()) {
    const char first = m_rest[next++];
    // A second break character is swallowed only when it differs from the first, so CR CR gives an
    // empty line between.
    if (next < m_rest.size() && isBreak(m_rest[next]) && m_rest[next] != first) ++next;
  }
  m_rest.remove_prefix(next);
  return true;
}

}  // namespace qov
