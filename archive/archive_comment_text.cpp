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
  if (end.record < 0 || end.commentLength > uint32_t(zip::kMaxConfigurationSize)) return;
  append(reinterpret_cast<const char*>(file.data()) + end.record + zip::kEndRecordSize, int32_t(end.commentLength));
}

}  // namespace qov
