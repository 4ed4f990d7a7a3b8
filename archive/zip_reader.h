// A reader of the published ZIP format over a file or a block of memory.
// Bytes before the archive are accepted: the archive's start is derived from
// the end record. Failures to open throw CZipError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "base/buffer.h"

namespace qov {

class CZipError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class CZipReader {
public:
  CZipReader();
  ~CZipReader();
  CZipReader(const CZipReader&) = delete;
  CZipReader& operator=(const CZipReader&) = delete;

  // Opens the file at path read-only (other readers may share it).
  void open(const char* path);
  // Opens a block the caller owns and keeps unchanged until close.
  void openMemory(const uint8_t* block, size_t size);
  bool isOpen() const;

  int32_t entryCount() const;
  // The stored name of entry i with every '/' turned into '\'; valid until close.
  CSpan<char> entryName(int32_t i) const;
  uint32_t uncompressedSize(int32_t i) const;

  void close();
};

}  // namespace qov
