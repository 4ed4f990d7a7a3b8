#include "config/line_reader.h"

namespace qov {
namespace {

bool isBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool CLineReader::readLine(CTextBuffer& line) {
  if (!m_data || *m_data == '\0') return false;
  const char* start = m_data;
  while (*m_data != '\0' && !isBreak(*m_data)) ++m_data;
  line.setLength(0);
  line.append(start, int32_t(m_data - start));
  if (isBreak(*m_data)) {
    const char first = *m_data++;
    if (isBreak(*m_data) && *m_data != first) ++m_data;
  }
  return true;
}

}  // namespace qov
