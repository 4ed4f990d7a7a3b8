// The configuration text embedded in an executable: the comment of the ZIP
// archive appended to it, as long as its end record says (see archive_end.h).
#pragma once

#include <cstdint>

#include "base/text_buffer.h"

namespace qov {

class CArchiveCommentText : public CTextBuffer {
public:
  // Reads the running executable.
  CArchiveCommentText();
  // Reads the file at path. Any failure leaves the text empty.
  explicit CArchiveCommentText(const char* path);

  // Where the text starts in the file; -1 when none was found.
  int64_t offset() const { return m_offset; }
  // The size of a certificate table passed over at the end of the file; 0 for none.
  uint32_t certificateTableSize() const { return m_certificateTableSize; }

private:
  int64_t m_offset = -1;
  uint32_t m_certificateTableSize = 0;
};

}  // namespace qov
