// Reading files: positioned reads of an open file, and read-only mappings.
// Both close what they opened on every path, at the latest when destroyed.
// Written once over the calls each system supplies (platform/native_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qov::platform {

class CReadOnlyFile {
public:
  CReadOnlyFile() = default;
  CReadOnlyFile(const CReadOnlyFile&) = delete;
  CReadOnlyFile& operator=(const CReadOnlyFile&) = delete;
  ~CReadOnlyFile() { close(); }

  // Opens an existing regular file for reading, without waiting on a pipe or
  // a device (neither opens); others may read and write it meanwhile.
  [[nodiscard]] bool open(const char* path);
  bool isOpen() const { return m_handle != kClosed; }
  // The file's size in bytes, or -1 on failure.
  int64_t size() const;
  // Reads up to n bytes at offset; returns the number read, -1 on failure.
  int64_t readAt(int64_t offset, void* buffer, size_t n) const;
  // True when only the owner of trustedPath, the user running this process
  // or the system's administrator could have written the open file;
  // otherwise false, with why someone else could have in failure. Only
  // POSIX systems check: there a file writable by its group or by everyone,
  // or owned by anyone else, is open to others.
  [[nodiscard]] bool writersTrusted(const char* trustedPath, std::string& failure) const;
  void close();

private:
  static constexpr intptr_t kClosed = -1;
  intptr_t m_handle = kClosed;
};

// The first bytes of the file at path, at most maxBytes of them; none when
// it does not open.
std::optional<std::string> readFileStart(const char* path, size_t maxBytes);

// A whole file mapped read-only; on Windows other writers are refused meanwhile.
class CFileMapping {
public:
  CFileMapping() = default;
  CFileMapping(const CFileMapping&) = delete;
  CFileMapping& operator=(const CFileMapping&) = delete;
  ~CFileMapping() { close(); }

  [[nodiscard]] bool open(const char* path);
  bool isOpen() const { return m_file != kClosed; }
  // An empty file maps to a null data pointer and size 0.
  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }
  void close();

private:
  static constexpr intptr_t kClosed = -1;
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  intptr_t m_file = kClosed;
  intptr_t m_mapping = 0;  // the file-mapping object, where the system has one
};

}  // namespace qov::platform
