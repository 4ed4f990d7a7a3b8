/*
 * Streams one entry's bytes, copying them from the reader's block when the entry is stored or
 * inflating raw deflate data with zlib, and keeps a running CRC-32. The public constructor asks
 * the reader to locate and check the entry, then passes the location on. read delivers the bytes,
 * and close checks the end and the CRC. Both close and the destructor call endInflating, and its
 * flag makes sure zlib's state is freed only once.
 */
#include "archive/zip_entry_stream.h"

#include <algorithm>
#include <cstring>

#include "archive/zip_format.h"

namespace qov {

CZipEntryStream::CZipEntryStream(const CZipReader& reader, int32_t i)
    : CZipEntryStream(reader, i, reader.locate(i)) {}

CZipEntryStream::CZipEntryStream(const CZipReader& reader, int32_t i, const CZipReader::Location& where)
    : m_reader(reader),
      m_index(i),
      m_data(where.data),
      m_size(uint32_t(where.entry->uncompressedSize)),  // locate() refused more
      m_expectedCrc(where.entry->crc) {
  if (where.entry->method != zip::kMethodDeflated) return;
  m_stream.next_in = const_cast<Bytef*>(m_data);
  m_stream.avail_in = uInt(where.entry->compressedSize);
  // The negative window size selects raw deflate with no zlib header, which is how ZIP entries are
  // stored.
  if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) m_reader.fail(i, "cannot be inflated: out of memory");
  m_inflating = true;
}

CZipEntryStream::~CZipEntryStream() { endInflating(); }

uint32_t CZipEntryStream::read(uint8_t* buffer, uint32_t n) {
  // Example: with size 100, 90 delivered and n 64, count is 10.
  const uint32_t count = std::min(n, m_size - m_delivered);
  if (count == 0) return 0;
  if (m_inflating) {
    // With the whole rest asked for, Z_FINISH lets zlib do without its
    // sliding window, which saves copying the output once more.
    m_stream.next_out = buffer;
    m_stream.avail_out = count;
    const int status = inflate(&m_stream, count == m_size - m_delivered ? Z_FINISH : Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      m_streamEnded = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      m_reader.fail(m_index, "has damaged compressed data");
    }
    // All compressed bytes were handed over at the start, so falling short
    // means the data ran out or ended early.
    if (m_stream.avail_out != 0) {
      m_reader.fail(m_index, m_streamEnded ? "is shorter than its recorded size" : "has damaged compressed data");
    }
  } else {
    std::memcpy(buffer, m_data + m_delivered, count);
  }
  m_crc = uint32_t(crc32(m_crc, buffer, count));
  m_delivered += count;
  return count;
}

void CZipEntryStream::close() {
  if (m_delivered == m_size) {
    if (m_inflating && !m_streamEnded) {
      // With one byte of room, the stream must end without producing output, which leaves
      // avail_out at 1.
      uint8_t beyond;
      m_stream.next_out = &beyond;
      m_stream.avail_out = 1;
      if (inflate(&m_stream, Z_FINISH) != Z_STREAM_END || m_stream.avail_out != 1) {
        m_reader.fail(m_index, "has more data than its recorded size or damaged compressed data");
      }
    }
    // The CRC is compared only once every byte has been delivered.
    if (m_crc != m_expectedCrc) m_reader.fail(m_index, "does not match its CRC-32");
  }
  endInflating();
}

void CZipEntryStream::endInflating() {
  if (m_inflating) inflateEnd(&m_stream);
  m_inflating = false;
}

}  // namespace qov
