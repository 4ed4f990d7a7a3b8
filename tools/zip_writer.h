// Writes a ZIP archive behind whatever an output file already holds (the
// launcher image). Every offset in the archive counts from the archive's own
// first byte, so readers find it by its end record alone. Entries carry flags
// 0 (sizes and CRC-32 in the local header, no data descriptor), version 2.0,
// host system 0, no extra field and no comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qov {

class COutputFile;

class CZipWriter {
public:
  explicit CZipWriter(COutputFile& out);

  // Writes one entry; method is zip::kMethodDeflated or zip::kMethodStored.
  // Throws CPackError where the format's 32-bit fields or limits are exceeded.
  void add(const std::string& name, const uint8_t* data, size_t size, uint16_t method);
  // Writes the central directory and the end record with comment.
  void finish(const std::string& comment);

private:
  struct Entry {
    std::string name;
    uint16_t method;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
    uint32_t offset;
  };

  static void writeEntryFields(uint8_t* p, const Entry& entry);
  // The archive's length so far, checked to fit a 32-bit offset.
  uint32_t position() const;

  COutputFile& m_out;
  uint64_t m_start;
  std::vector<Entry> m_entries;
};

}  // namespace qov
