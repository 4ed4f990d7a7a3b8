// The configuration text embedded in an executable: the comment of the ZIP
// archive appended to it, as long as its end record says (see archive_end.h).
#pragma once

#include "base/text_buffer.h"

namespace qov {

class CArchiveCommentText : public CTextBuffer {
public:
  // Reads the running executable.
  CArchiveCommentText();
  // Reads the file at path. Any failure leaves the text empty.
  explicit CArchiveCommentText(const char* path);
};

}  // namespace qov
