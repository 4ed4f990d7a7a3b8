/*
 * Writes a ZIP archive in one pass after whatever the output file already holds. add compresses an
 * entry when asked, writes its local header, name and data at once, and keeps an Entry with name,
 * sizes, CRC and offset. finish then writes one central-directory record per kept entry, followed
 * by the end record. Every offset comes from position(), which counts from the file's length at
 * construction, so all add calls must come before the single finish.
 */
#include "tools/zip_writer.h"

#include <zlib.h>

#include "archive/zip_format.h"
#include "base/buffer.h"
#include "tools/output_file.h"
#include "tools/pack_error.h"

namespace qov {
namespace {

// Raw deflate (no zlib header), as the format stores it.
void deflateRaw(const uint8_t* data, size_t size, CByteBuffer& out) {
  z_stream stream{};
  // Window bits of -15 ask zlib for raw deflate output with no header or trailer.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw CPackError("cannot start the deflate compressor");
  }
  // deflateBound gives the most output size bytes can deflate to, so a single Z_FINISH call into a
  // buffer this large is expected to end the stream; the limit keeps it within CByteBuffer's
  // int32_t length.
  const uLong bound = deflateBound(&stream, uLong(size));
  if (bound > uLong(INT32_MAX)) {
    deflateEnd(&stream);
    throw CPackError("an entry of " + std::to_string(size) + " bytes is too large to compress");
  }
  out.setLength(int32_t(bound));
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = uInt(size);
  stream.next_out = out.data();
  stream.avail_out = uInt(bound);
  const int result = deflate(&stream, Z_FINISH);
  // Trims the buffer to the bytes actually produced.
  out.setLength(int32_t(stream.total_out));
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw CPackError("cannot compress an entry");
}

}  // namespace

// The fields a local header and a central-directory record share, from
// "version needed" to the name's length, in the same order in both.
void CZipWriter::writeEntryFields(uint8_t* p, const Entry& entry) {
  // The fields take 26 bytes, filling a local header from offset 4 and a central record from
  // offset 6.
  writeU16(p, zip::kVersionNeeded);
  writeU16(p + 2, 0);  // flags: no encryption, no data descriptor
  writeU16(p + 4, entry.method);
  writeU16(p + 6, zip::kDosTime);
  writeU16(p + 8, zip::kDosDate);
  writeU32(p + 10, entry.crc);
  writeU32(p + 14, entry.compressedSize);
  writeU32(p + 18, entry.size);
  writeU16(p + 22, uint16_t(entry.name.size()));
}

// m_start is the output's length at this point, so offsets count from the archive's first byte.
CZipWriter::CZipWriter(COutputFile& out) : m_out(out), m_start(out.size()) {}

uint32_t CZipWriter::position() const {
  const uint64_t position = m_out.size() - m_start;
  // Throws before any offset or size would be cut down to 32 bits.
  if (position > zip::kMax32) throw CPackError("the archive would exceed 4 GiB");
  return uint32_t(position);
}

void CZipWriter::add(const std::string& name, const uint8_t* data, size_t size, uint16_t method) {
  if (m_entries.size() >= size_t(zip::kMaxEntries)) throw CPackError("too many entries for one archive");
  if (name.empty() || name.size() > 0xFFFF) throw CPackError("bad entry name '" + name + "'");
  // This check also keeps the uInt and uint32_t casts below from cutting off high bits.
  if (size > zip::kMax32) throw CPackError(name + " is larger than 4 GiB");

  CByteBuffer deflated;
  if (method == zip::kMethodDeflated) deflateRaw(data, size, deflated);
  const uint8_t* stored = method == zip::kMethodDeflated ? deflated.data() : data;
  const size_t storedSize = method == zip::kMethodDeflated ? size_t(deflated.length()) : size;

  const Entry entry{name,
                    method,
                    uint32_t(crc32(crc32(0, nullptr, 0), data, uInt(size))),
                    uint32_t(storedSize),
                    uint32_t(size),
                    position()};
  uint8_t header[zip::kLocalHeaderSize] = {};
  writeU32(header, zip::kLocalHeaderSignature);
  writeEntryFields(header + 4, entry);
  // The extra field's length stays 0.
  m_out.write(header, sizeof header);
  m_out.write(name.data(), name.size());
  m_out.write(stored, storedSize);
  m_entries.push_back(entry);
}

void CZipWriter::finish(const std::string& comment) {
  if (comment.size() > size_t(zip::kMaxCommentSize)) throw CPackError("the archive comment is too long");
  const uint32_t directoryOffset = position();
  for (const Entry& entry : m_entries) {
    uint8_t header[zip::kCentralHeaderSize] = {};
    writeU32(header, zip::kCentralHeaderSignature);
    writeU16(header + 4, zip::kVersionMadeBy);
    writeEntryFields(header + 6, entry);
    // Extra field and comment lengths, disk number, internal and external
    // attributes all stay 0.
    writeU32(header + 42, entry.offset);
    m_out.write(header, sizeof header);
    m_out.write(entry.name.data(), entry.name.size());
  }
  // Both positions passed the 32-bit check, so the difference fits.
  const uint32_t directorySize = position() - directoryOffset;

  uint8_t record[zip::kEndRecordSize] = {};
  writeU32(record, zip::kEndRecordSignature);
  // This disk and the directory's disk stay 0.
  writeU16(record + 8, uint16_t(m_entries.size()));
  writeU16(record + 10, uint16_t(m_entries.size()));
  writeU32(record + 12, directorySize);
  writeU32(record + 16, directoryOffset);
  writeU16(record + 20, uint16_t(comment.size()));
  m_out.write(record, sizeof record);
  m_out.write(comment.data(), comment.size());
}

}  // namespace qov
