// The calls behind platform/file.h that each system makes its own way, on a
// file handle held as an integer. Used by platform/file.cpp only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qov::platform::native {

constexpr intptr_t kNoFile = -1;

// Opens an existing regular file for reading, without waiting: a directory,
// a pipe or a device does not open. Others may read it meanwhile, and write
// it unless refuseWriters is set (where the system can refuse them). kNoFile
// on failure.
intptr_t openFile(const char* path, bool refuseWriters);
// The file's size in bytes, or -1 on failure.
int64_t fileSize(intptr_t file);
// Reads up to n bytes at offset (not negative); the number read, -1 on failure.
int64_t readFileAt(intptr_t file, int64_t offset, void* buffer, size_t n);
void closeFile(intptr_t file);
// True when no user but the owner of trustedPath, the user running this
// process and the administrator could have written the file; otherwise
// false, with why another could have in failure.
[[nodiscard]] bool writersTrusted(intptr_t file, const char* trustedPath, std::string& failure);

// Maps the first size bytes (more than 0) of the file read-only; null on
// failure. mapping receives what unmapView needs besides the view.
const void* mapView(intptr_t file, size_t size, intptr_t& mapping);
void unmapView(const void* view, size_t size, intptr_t mapping);

}  // namespace qov::platform::native
