// What the launcher reads of a file without opening it: enough to tell
// that it changed.
#pragma once

#include <cstdint>
#include <optional>

namespace qov::platform {

struct FileStatus {
  int64_t size = 0;
  int64_t modified = 0;          // seconds since 1970
  int64_t modifiedFraction = 0;  // below the second, in the system's own unit
  // When the file last changed in any way, its times included, in the
  // system's own unit: a POSIX system's status-change time, which no one
  // can set back; on Windows the last write time stands in (the change
  // time is there only through an open handle).
  int64_t changed = 0;
  bool isDirectory = false;
};

// The status of the file or directory at path, links followed; none when
// nothing is there.
std::optional<FileStatus> fileStatus(const char* path);

}  // namespace qov::platform
