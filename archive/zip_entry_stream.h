// One read of one entry of an open CZipReader. Each read carries its own
// decompression state, so any number of them may run at once, on any threads,
// over the same reader.
#pragma once

#include <zlib.h>

#include <cstdint>

#include "archive/zip_reader.h"

namespace qov {

class CZipEntryStream {
public:
  // Prepares reading entry i from its start. Throws when the entry cannot be
  // read: encrypted, a method other than stored or deflated, its bytes not
  // inside the archive, or sizes that cannot be true.
  CZipEntryStream(const CZipReader& reader, int32_t i);
  ~CZipEntryStream();
  CZipEntryStream(const CZipEntryStream&) = delete;
  CZipEntryStream& operator=(const CZipEntryStream&) = delete;

  // Delivers the next bytes of the entry: n of them, or all that are left
  // when fewer; 0 at the end. Throws on damaged data, so it never delivers
  // less than that.
  uint32_t read(uint8_t* buffer, uint32_t n);

  // Ends the read. When every byte has been delivered, checks that the
  // compressed data ends there too and that the CRC-32 matches, and throws
  // otherwise. A read abandoned early is not checked.
  void close();

private:
  CZipEntryStream(const CZipReader& reader, int32_t i, const CZipReader::Location& where);
  void endInflating();

  const CZipReader& m_reader;
  const int32_t m_index;
  const uint8_t* m_data;
  const uint32_t m_size;
  const uint32_t m_expectedCrc;
  uint32_t m_delivered = 0;
  uint32_t m_crc = 0;
  bool m_inflating = false;
  bool m_streamEnded = false;
  z_stream m_stream{};
};

}  // namespace qov
