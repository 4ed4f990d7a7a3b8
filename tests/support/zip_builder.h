// Writes ZIP archives for tests and benchmarks, with every field open to
// being damaged before the archive is put together.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qov::test {

// Raw deflate (no header), as ZIP entries hold it.
std::string deflateRaw(std::string_view bytes, int level = 6);

// An archive's end record: entryCount entries whose central directory has
// directorySize bytes at directoryOffset, then the comment. Its length field
// says commentLength, the comment's own length unless given.
std::string endRecord(uint32_t entryCount, uint32_t directorySize, uint32_t directoryOffset, std::string_view comment,
                      std::optional<uint32_t> commentLength = std::nullopt);

struct ZipEntry {
  std::string name;
  std::string data;  // the bytes after the local header: compressed for method 8
  uint16_t method = 8;
  uint16_t flags = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;
  std::optional<uint32_t> localOffset;  // written instead of the true offset
};

class ZipBuilder {
public:
  // Adds an entry holding content, deflated (method 8) or stored (method 0);
  // the fields it fills may be changed afterwards to damage the archive.
  ZipEntry& add(std::string_view name, std::string_view content, uint16_t method = 8);

  // The archive: leading bytes, local headers and data, central directory,
  // end record and comment.
  std::string build(std::string_view leading = {}, std::string_view comment = {}) const;
  // Where the central directory begins in what build gives (after leading).
  size_t directoryOffset() const;

  std::vector<ZipEntry> entries;
  bool reverseDirectory = false;  // list the entries backwards in the central directory
  // Every size, offset and count in the 64-bit extensions, the classic
  // fields holding their markers; the locator names the ZIP64 end record's
  // position in the whole output, leading bytes included.
  bool zip64 = false;
};

}  // namespace qov::test
