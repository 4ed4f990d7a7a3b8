/*
 * Reads a path's status with stat, links followed, into the launcher's FileStatus.
 */
#include "platform/file_status.h"

#include <sys/stat.h>

namespace qov::platform {

std::optional<FileStatus> fileStatus(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) return std::nullopt;
  // The change time becomes one count of nanoseconds: seconds times a billion plus the fraction.
  return FileStatus{int64_t(info.st_size), int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec),
                    int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec, S_ISDIR(info.st_mode)};
}

}  // namespace qov::platform
