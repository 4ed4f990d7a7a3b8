#include "platform/file.h"

#include <windows.h>

namespace qov::platform {
namespace {

HANDLE asHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

HANDLE openForReading(const char* path, DWORD share) {
  return CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int64_t sizeOf(HANDLE file) {
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
  return (int64_t(high) << 32) | low;
}

}  // namespace

bool CReadOnlyFile::open(const char* path) {
  close();
  HANDLE file = openForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (file == INVALID_HANDLE_VALUE) return false;
  m_handle = reinterpret_cast<intptr_t>(file);
  return true;
}

int64_t CReadOnlyFile::size() const { return isOpen() ? sizeOf(asHandle(m_handle)) : -1; }

int64_t CReadOnlyFile::readAt(int64_t offset, void* buffer, size_t n) const {
  if (!isOpen() || offset < 0) return -1;
  LONG high = LONG(offset >> 32);
  if (SetFilePointer(asHandle(m_handle), LONG(offset & 0xFFFFFFFF), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR) {
    return -1;
  }
  size_t total = 0;
  while (total < n) {
    const DWORD chunk = DWORD(n - total > 0x40000000 ? 0x40000000 : n - total);
    DWORD got = 0;
    if (!ReadFile(asHandle(m_handle), static_cast<char*>(buffer) + total, chunk, &got, nullptr)) return -1;
    if (got == 0) break;
    total += got;
  }
  return int64_t(total);
}

void CReadOnlyFile::close() {
  if (isOpen()) CloseHandle(asHandle(m_handle));
  m_handle = kClosed;
}

bool CFileMapping::open(const char* path) {
  close();
  HANDLE file = openForReading(path, FILE_SHARE_READ);
  if (file == INVALID_HANDLE_VALUE) return false;
  const int64_t size = sizeOf(file);
  if (size < 0 || uint64_t(size) > SIZE_MAX) {
    CloseHandle(file);
    return false;
  }
  m_file = reinterpret_cast<intptr_t>(file);
  m_open = true;
  if (size == 0) return true;  // nothing to map
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, SIZE_T(size)) : nullptr;
  if (!view) {
    if (mapping) CloseHandle(mapping);
    close();
    return false;
  }
  m_mapping = reinterpret_cast<intptr_t>(mapping);
  m_data = static_cast<const uint8_t*>(view);
  m_size = size_t(size);
  return true;
}

void CFileMapping::close() {
  if (m_data) UnmapViewOfFile(m_data);
  if (m_mapping) CloseHandle(asHandle(m_mapping));
  if (m_open) CloseHandle(asHandle(m_file));
  m_data = nullptr;
  m_size = 0;
  m_mapping = 0;
  m_file = -1;
  m_open = false;
}

}  // namespace qov::platform
