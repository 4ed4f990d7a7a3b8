#include "platform/native_file.h"
#include "platform/posix/ownership.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace qov::platform::native {

// Nothing here can keep writers out. O_NONBLOCK lets a pipe without a writer
// open at once, so that it can be refused; a regular file reads the same
// with it.
intptr_t openFile(const char* path, bool /*refuseWriters*/) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoFile;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return kNoFile;
  }
  return fd;
}

int64_t fileSize(intptr_t file) {
  struct stat info;
  return fstat(int(file), &info) == 0 ? int64_t(info.st_size) : -1;
}

int64_t readFileAt(intptr_t file, int64_t offset, void* buffer, size_t n) {
  size_t total = 0;
  while (total < n) {
    const ssize_t got = pread(int(file), static_cast<char*>(buffer) + total, n - total, off_t(offset + total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    total += size_t(got);
  }
  return int64_t(total);
}

void closeFile(intptr_t file) { ::close(int(file)); }

bool writersTrusted(intptr_t file, const char* trustedPath, std::string& failure) {
  struct stat info;
  if (fstat(int(file), &info) != 0) {
    failure = "its owner cannot be read";
    return false;
  }
  return posix::writersTrusted(info, trustedPath, failure);
}

const void* mapView(intptr_t file, size_t size, intptr_t& mapping) {
  mapping = 0;  // a mapping needs nothing beyond its view here
  void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, int(file), 0);
  return view == MAP_FAILED ? nullptr : view;
}

void unmapView(const void* view, size_t size, intptr_t /*mapping*/) { munmap(const_cast<void*>(view), size); }

}  // namespace qov::platform::native
