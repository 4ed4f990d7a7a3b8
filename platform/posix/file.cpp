#include "platform/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qov::platform {
namespace {

int openForReading(const char* path) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {  // as on Windows, a directory is no file
    ::close(fd);
    return -1;
  }
  return fd;
}

int64_t sizeOf(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 ? int64_t(info.st_size) : -1;
}

}  // namespace

bool CReadOnlyFile::open(const char* path) {
  close();
  const int fd = openForReading(path);
  if (fd < 0) return false;
  m_handle = fd;
  return true;
}

int64_t CReadOnlyFile::size() const { return isOpen() ? sizeOf(int(m_handle)) : -1; }

int64_t CReadOnlyFile::readAt(int64_t offset, void* buffer, size_t n) const {
  if (!isOpen() || offset < 0) return -1;
  size_t total = 0;
  while (total < n) {
    const ssize_t got = pread(int(m_handle), static_cast<char*>(buffer) + total, n - total, off_t(offset + total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    total += size_t(got);
  }
  return int64_t(total);
}

void CReadOnlyFile::close() {
  if (isOpen()) ::close(int(m_handle));
  m_handle = kClosed;
}

bool CFileMapping::open(const char* path) {
  close();
  const int fd = openForReading(path);
  if (fd < 0) return false;
  const int64_t size = sizeOf(fd);
  if (size < 0 || uint64_t(size) > SIZE_MAX) {
    ::close(fd);
    return false;
  }
  m_file = fd;
  m_open = true;
  if (size == 0) return true;  // nothing to map
  void* view = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (view == MAP_FAILED) {
    close();
    return false;
  }
  m_data = static_cast<const uint8_t*>(view);
  m_size = size_t(size);
  return true;
}

void CFileMapping::close() {
  if (m_data) munmap(const_cast<uint8_t*>(m_data), m_size);
  if (m_open) ::close(int(m_file));
  m_data = nullptr;
  m_size = 0;
  m_file = -1;
  m_open = false;
}

}  // namespace qov::platform
