/*
 * Assembles ZIP archives byte by byte, little-endian: add() compresses and measures each entry,
 * and build() writes the local headers with their data, then the central directory, then the end
 * record, with a ZIP64 end record and locator in between when zip64 is set. build() reads the
 * entry fields as they stand, so values changed after add() go into the bytes without any check.
 */
#include "tests/support/zip_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace qov::test {
namespace {

// Keeps only the low 16 bits of v, low byte first.
void put16(std::string& out, uint32_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void put64(std::string& out, uint64_t v) {
  put32(out, uint32_t(v));
  put32(out, uint32_t(v >> 32));
}

// Stands in a 32-bit size or offset field to say the real value is in the ZIP64 extra field.
constexpr uint32_t kMarker32 = 0xFFFFFFFF;

// Signature 4, version 2, flags 2, method 2, time and date 4, CRC 4, two sizes 4 each, and two
// lengths 2 each add up to 30; the name follows.
constexpr size_t kLocalHeaderSize = 30;

}  // namespace

std::string deflateRaw(std::string_view bytes, int level) {
  z_stream stream{};
  // Negative window bits select raw deflate, with no zlib header or trailer.
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // The buffer is sized by deflateBound, so a single Z_FINISH call is expected to finish; any
  // other status throws, but only after the output is trimmed and the stream freed.
  std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = uInt(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

std::string endRecord(uint32_t entryCount, uint32_t directorySize, uint32_t directoryOffset, std::string_view comment,
                      std::optional<uint32_t> commentLength) {
  std::string out;
  put32(out, 0x06054B50);
  put16(out, 0);  // this disk
  put16(out, 0);  // the directory's disk
  put16(out, entryCount);
  put16(out, entryCount);
  put32(out, directorySize);
  put32(out, directoryOffset);
  put16(out, commentLength.value_or(uint32_t(comment.size())));
  return out.append(comment);
}

ZipEntry& ZipBuilder::add(std::string_view name, std::string_view content, uint16_t method) {
  ZipEntry entry;
  entry.name = name;
  entry.method = method;
  // The CRC and uncompressed size are always those of the original content, whatever the method.
  entry.data = method == 8 ? deflateRaw(content) : std::string(content);
  entry.crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size())));
  entry.compressedSize = uint32_t(entry.data.size());
  entry.uncompressedSize = uint32_t(content.size());
  entries.push_back(std::move(entry));
  return entries.back();
}

size_t ZipBuilder::directoryOffset() const {
  size_t offset = 0;
  // Each entry takes 30 header bytes plus its name and data; one entry named "a" with 5 data bytes
  // gives 36, and leading bytes are not counted.
  for (const ZipEntry& e : entries) offset += kLocalHeaderSize + e.name.size() + e.data.size();
  return offset;
}

std::string ZipBuilder::build(std::string_view leading, std::string_view comment) const {
  std::string local;
  std::string directory;
  for (const ZipEntry& e : entries) {
    // localOffset changes only the offset the central record states; the local header still goes
    // at its true place.
    const uint32_t offset = e.localOffset.value_or(uint32_t(local.size()));
    put32(local, 0x04034B50);
    put16(local, 20);  // version needed
    put16(local, e.flags);
    put16(local, e.method);
    put32(local, 0);  // time and date
    put32(local, e.crc);
    put32(local, zip64 ? kMarker32 : uint32_t(e.compressedSize));
    put32(local, zip64 ? kMarker32 : uint32_t(e.uncompressedSize));
    put16(local, uint32_t(e.name.size()));
    put16(local, 0);  // extra field
    local += e.name;
    local += e.data;

    std::string record;
    put32(record, 0x02014B50);
    put16(record, 20);  // version made by
    put16(record, 20);
    put16(record, e.flags);
    put16(record, e.method);
    put32(record, 0);
    put32(record, e.crc);
    std::string extra;
    // The ZIP64 extra field has tag 1 and 24 bytes: uncompressed size, compressed size, then local
    // offset, 8 bytes each.
    if (zip64) {
      put16(extra, 0x0001);
      put16(extra, 24);
      put64(extra, e.uncompressedSize);
      put64(extra, e.compressedSize);
      put64(extra, offset);
    }
    put32(record, zip64 ? kMarker32 : uint32_t(e.compressedSize));
    put32(record, zip64 ? kMarker32 : uint32_t(e.uncompressedSize));
    put16(record, uint32_t(e.name.size()));
    put16(record, uint32_t(extra.size()));
    put16(record, 0);  // comment
    put16(record, 0);  // disk
    put16(record, 0);  // internal attributes
    put32(record, 0);  // external attributes
    put32(record, zip64 ? kMarker32 : offset);
    record += e.name;
    record += extra;
    // With reverseDirectory each record is put in front, so the last entry added is listed first.
    directory = reverseDirectory ? record + directory : directory + record;
  }
  std::string out(leading);
  out += local;
  out += directory;
  if (!zip64) {
    // The directory offset counts from the first local header, ignoring any leading bytes.
    return out + endRecord(uint32_t(entries.size()), uint32_t(directory.size()), uint32_t(local.size()), comment);
  }
  // Unlike the classic offset, the locator's position counts the leading bytes.
  const uint64_t wideEnd = out.size();
  put32(out, 0x06064B50);
  // The 44 bytes are two versions of 2, two disk numbers of 4, and four 8-byte fields.
  put64(out, 44);  // the record's size after this field
  put16(out, 45);  // version made by
  put16(out, 45);  // version needed
  put32(out, 0);   // this disk
  put32(out, 0);   // the directory's disk
  put64(out, entries.size());
  put64(out, entries.size());
  put64(out, directory.size());
  put64(out, local.size());
  put32(out, 0x07064B50);
  put32(out, 0);  // the disk of the ZIP64 end record
  put64(out, wideEnd);
  put32(out, 1);  // disks in all
  // The classic end record holds only markers, so readers must take the counts and offsets from
  // the ZIP64 record.
  return out + endRecord(0xFFFF, kMarker32, kMarker32, comment);
}

}  // namespace qov::test
