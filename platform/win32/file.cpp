#include "platform/native_file.h"

#include <windows.h>

namespace qov::platform::native {
namespace {

HANDLE asHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

// A device name (CON, a pipe) opens as something other than a disk file
// and is refused before anything reads it.
intptr_t openFile(const char* path, bool refuseWriters) {
  const DWORD share = refuseWriters ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE file = CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kNoFile;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return kNoFile;
  }
  return reinterpret_cast<intptr_t>(file);
}

int64_t fileSize(intptr_t file) {
  DWORD high = 0;
  const DWORD low = GetFileSize(asHandle(file), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
  return (int64_t(high) << 32) | low;
}

// Each read names its offset (OVERLAPPED on a handle opened for synchronous
// reads), as pread does: reads on other threads, each at an offset of its
// own, never read at another's position.
int64_t readFileAt(intptr_t file, int64_t offset, void* buffer, size_t n) {
  size_t total = 0;
  while (total < n) {
    const DWORD chunk = DWORD(n - total > 0x40000000 ? 0x40000000 : n - total);
    const uint64_t position = uint64_t(offset) + total;
    OVERLAPPED at = {};
    at.Offset = DWORD(position & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(position >> 32);
    DWORD got = 0;
    if (!ReadFile(asHandle(file), static_cast<char*>(buffer) + total, chunk, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    total += got;
  }
  return int64_t(total);
}

void closeFile(intptr_t file) { CloseHandle(asHandle(file)); }

// Who may write a file here is a matter of its access list, which the
// folder's own list sets; nothing is checked.
bool writersTrusted(intptr_t, const char*, std::string&) { return true; }

const void* mapView(intptr_t file, size_t size, intptr_t& mapping) {
  mapping = 0;
  HANDLE object = CreateFileMappingA(asHandle(file), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!object) return nullptr;
  const void* view = MapViewOfFile(object, FILE_MAP_READ, 0, 0, SIZE_T(size));
  if (!view) {
    CloseHandle(object);
    return nullptr;
  }
  mapping = reinterpret_cast<intptr_t>(object);
  return view;
}

void unmapView(const void* view, size_t /*size*/, intptr_t mapping) {
  UnmapViewOfFile(view);
  CloseHandle(asHandle(mapping));
}

}  // namespace qov::platform::native
