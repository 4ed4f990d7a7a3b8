/*
 * Reads a path's size, last-write time and directory flag with GetFileAttributesExA; nullopt when
 * the path cannot be queried.
 */
#include "platform/file_status.h"

#include <windows.h>

#include "platform/win32/file_time.h"

namespace qov::platform {

std::optional<FileStatus> fileStatus(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return std::nullopt;
  FileStatus status;
  status.size = (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  status.modified = win32::secondsSince1970(data.ftLastWriteTime);
  // The sub-second part in 100 ns ticks; changed keeps the raw write-time ticks.
  status.modifiedFraction = win32::ticksOf(data.ftLastWriteTime) % 10000000;
  status.changed = int64_t(win32::ticksOf(data.ftLastWriteTime));
  status.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return status;
}

}  // namespace qov::platform
