/*
 * Implements the platform readers over the native file calls. CReadOnlyFile wraps one handle for
 * positioned reads, CFileMapping keeps a handle and its mapped view together, and readFileStart
 * reads a bounded prefix of a file. Every open first closes whatever the object already held, and
 * close resets every field to the closed state, so a second close does nothing.
 */
#include "platform/file.h"

#include <algorithm>

#include "platform/native_file.h"

namespace qov::platform {

bool CReadOnlyFile::open(const char* path) {
  static_assert(kClosed == native::kNoFile, "a handle that failed to open reads as closed");
  close();
  m_handle = native::openFile(path, false);
  return isOpen();
}

int64_t CReadOnlyFile::size() const { return isOpen() ? native::fileSize(m_handle) : -1; }

int64_t CReadOnlyFile::readAt(int64_t offset, void* buffer, size_t n) const {
  if (!isOpen() || offset < 0) return -1;
  return native::readFileAt(m_handle, offset, buffer, n);
}

bool CReadOnlyFile::writersTrusted(const char* trustedPath, std::string& failure) const {
  if (isOpen()) return native::writersTrusted(m_handle, trustedPath, failure);
  failure = "not open";
  return false;
}

void CReadOnlyFile::close() {
  if (isOpen()) native::closeFile(m_handle);
  m_handle = kClosed;
}

bool CFileMapping::open(const char* path) {
  static_assert(kClosed == native::kNoFile, "a handle that failed to open reads as closed");
  close();
  const intptr_t file = native::openFile(path, true);
  if (file == native::kNoFile) return false;
  const int64_t size = native::fileSize(file);
  // A failed size query, or a size that size_t cannot hold, is refused before any mapping is
  // attempted. The file is closed directly here because m_file is not yet set.
  if (size < 0 || uint64_t(size) > SIZE_MAX) {
    native::closeFile(file);
    return false;
  }
  m_file = file;
  if (size == 0) return true;  // nothing to map
  const void* view = native::mapView(file, size_t(size), m_mapping);
  if (!view) {
    // Here close() releases the handle already stored in m_file.
    close();
    return false;
  }
  m_data = static_cast<const uint8_t*>(view);
  m_size = size_t(size);
  return true;
}

void CFileMapping::close() {
  if (m_data) native::unmapView(m_data, m_size, m_mapping);
  if (isOpen()) native::closeFile(m_file);
  m_data = nullptr;
  m_size = 0;
  m_mapping = 0;
  m_file = kClosed;
}

std::optional<std::string> readFileStart(const char* path, size_t maxBytes) {
  CReadOnlyFile file;
  if (!file.open(path)) return std::nullopt;
  // The buffer size is clamped between 0 and maxBytes, so a failed size query (-1) gives an empty
  // string. For example, a 10-byte file read with maxBytes 4 reads 4 bytes.
  std::string text(size_t(std::max<int64_t>(0, std::min<int64_t>(file.size(), int64_t(maxBytes)))), '\0');
  const int64_t got = file.readAt(0, text.data(), text.size());
  text.resize(got > 0 ? size_t(got) : 0);  // a short read keeps the bytes that arrived
  return text;
}

}  // namespace qov::platform
