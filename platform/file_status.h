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
  bool isDirectory = false;
};

// The status of the file or directory at path, links followed; none when
// nothing is there.
std::optional<FileStatus> fileStatus(const char* path);

}  // namespace qov::platform
