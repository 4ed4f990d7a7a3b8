#include "archive/archive_comment_text.h"

#include "archive/zip_format.h"
#include "platform/file.h"
#include "platform/process.h"

namespace qov {

CArchiveCommentText::CArchiveCommentText() : CArchiveCommentText(platform::executablePath().c_str()) {}

// Only the final window is read: the end record plus the longest comment the
// launcher accepts. The last signature in it wins and the comment is
// everything after that record, whatever its length field says.
CArchiveCommentText::CArchiveCommentText(const char* path) {
  platform::CReadOnlyFile file;
  if (!file.open(path)) return;
  const int64_t size = file.size();
  if (size < zip::kEndRecordSize) return;

  constexpr int32_t kWindowSize = zip::kEndRecordSize + zip::kMaxConfigurationSize;
  const int64_t windowStart = size > kWindowSize ? size - kWindowSize : 0;
  uint8_t window[kWindowSize];
  const int32_t windowLength = int32_t(size - windowStart);
  if (file.readAt(windowStart, window, size_t(windowLength)) != windowLength) return;

  const int64_t hit = zip::findEndRecord(window, size_t(windowLength), size_t(windowLength));
  if (hit < 0) return;
  const int32_t commentStart = int32_t(hit) + zip::kEndRecordSize;
  append(reinterpret_cast<const char*>(window) + commentStart, windowLength - commentStart);
}

}  // namespace qov
