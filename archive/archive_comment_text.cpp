#include "archive/archive_comment_text.h"

#include "archive/archive_end.h"
#include "archive/zip_format.h"
#include "platform/file.h"
#include "platform/process.h"

namespace qov {

CArchiveCommentText::CArchiveCommentText() : CArchiveCommentText(platform::executablePath().c_str()) {}

// The file is mapped: only the pages of its headers and of its end are read.
// A comment longer than the launcher accepts counts as none.
CArchiveCommentText::CArchiveCommentText(const char* path) {
  platform::CFileMapping file;
  if (!file.open(path)) return;
  const CArchiveEnd end = findArchiveEnd(file.data(), file.size());
  m_certificateTableSize = end.certificateTableSize;
  if (end.record < 0 || end.commentLength > uint32_t(zip::kMaxConfigurationSize)) return;
  m_offset = end.record + zip::kEndRecordSize;
  append(reinterpret_cast<const char*>(file.data()) + m_offset, int32_t(end.commentLength));
}

}  // namespace qov
