// A file that appears under its name only once it is complete. It is written
// under a temporary name in the destination's directory and renamed at
// commit, so a failed run leaves no partial file behind and an older file of
// that name untouched.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace qov {

class COutputFile {
public:
  // Throws CPackError when the temporary file cannot be created.
  explicit COutputFile(const std::string& destination);
  ~COutputFile();  // discards the temporary file unless committed
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Throws CPackError on a write error.
  void write(const void* data, size_t size);
  // Bytes written so far.
  uint64_t size() const { return m_size; }
  // Completes the file, makes it executable and gives it its name.
  void commit();

private:
  void discard();

  std::string m_destination;
  std::string m_temporary;
  std::FILE* m_file = nullptr;
  uint64_t m_size = 0;
};

}  // namespace qov
