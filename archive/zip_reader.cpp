#include "archive/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "archive/zip_entry_stream.h"
#include "archive/zip_format.h"

namespace qov {


namespace {

// Deflate never turns one compressed byte into more than 1032 bytes (four
// 258-byte matches of two bits each), so a larger recorded size is a lie.
// Checking it first keeps a damaged record from asking for gigabytes.
constexpr uint64_t kMaxDeflateRatio = 1032;

constexpr uint32_t kZip64Marker32 = 0xFFFFFFFF;
constexpr uint16_t kZip64Marker16 = 0xFFFF;

}  // namespace

CZipReader::CZipReader() = default;

CZipReader::~CZipReader() { close(); }

void CZipReader::open(const char* path, Scope scope) {
  close();
  if (!m_mapping.open(path)) throw CZipError(std::string("cannot open ") + path);
  openBlock(m_mapping.data(), m_mapping.size(), scope);
}

void CZipReader::openMemory(const uint8_t* block, size_t size) {
  close();
  openBlock(block, size, Scope::Entries);
}

bool CZipReader::isOpen() const { return m_open; }

// The end record is the last one whose comment ends the archive (see
// archive_end.h). The central directory ends where that record begins, and
// the archive starts directory-offset bytes before the directory, so any
// bytes in front of the archive are simply skipped.
void CZipReader::openBlock(const uint8_t* block, size_t size, Scope scope) {
  try {
    m_end = findArchiveEnd(block, size);
    if (m_end.record < 0) {
      throw CZipError(m_end.trailingBytes ? "bytes that are no part of it follow the archive's comment"
                                          : "not a ZIP archive: no end record");
    }
    const size_t end = size_t(m_end.record);
    const uint8_t* record = block + end;
    const uint16_t countOnDisk = readU16(record + 8);
    const uint16_t count = readU16(record + 10);
    const uint32_t directorySize = readU32(record + 12);
    const uint32_t directoryOffset = readU32(record + 16);
    const bool hasZip64Locator = end >= size_t(zip::kZip64LocatorSize) &&
                                 readU32(record - zip::kZip64LocatorSize) == zip::kZip64LocatorSignature;
    if (hasZip64Locator || count == kZip64Marker16 || directorySize == kZip64Marker32 ||
        directoryOffset == kZip64Marker32) {
      throw CZipError("ZIP64 archives are not supported");
    }
    if (readU16(record + 4) != 0 || readU16(record + 6) != 0 || countOnDisk != count) {
      throw CZipError("archives split over several disks are not supported");
    }
    if (uint64_t(directoryOffset) + directorySize > end) {
      throw CZipError("not a ZIP archive: the central directory does not fit before the end record");
    }
    m_data = block;
    m_size = size;
    m_directoryStart = end - directorySize;
    m_open = true;
  } catch (...) {
    close();
    throw;
  }
  if (scope == Scope::Entries) readEntries();
}

void CZipReader::readEntries() {
  if (!m_open || m_entriesRead) return;
  try {
    readCentralDirectory();
  } catch (...) {
    close();
    throw;
  }
  m_entriesRead = true;
}

// The record's fields were checked when the archive was opened.
void CZipReader::readCentralDirectory() {
  const uint8_t* record = m_data + m_end.record;
  const uint16_t count = readU16(record + 10);
  const uint32_t directorySize = readU32(record + 12);
  const uint64_t archiveStart = m_directoryStart - readU32(record + 16);
  const uint8_t* p = m_data + m_directoryStart;
  uint64_t left = directorySize;
  if (left > INT32_MAX) throw CZipError("the central directory is too large");
  m_entries.setLength(int32_t(count));
  for (uint32_t i = 0; i < count; ++i) {
    if (left < uint64_t(zip::kCentralHeaderSize) || readU32(p) != zip::kCentralHeaderSignature) {
      throw CZipError("damaged central directory");
    }
    const uint16_t nameLength = readU16(p + 28);
    const uint64_t recordSize = uint64_t(zip::kCentralHeaderSize) + nameLength + readU16(p + 30) + readU16(p + 32);
    if (recordSize > left) throw CZipError("damaged central directory");

    Entry& entry = m_entries[int32_t(i)];
    entry.compressedSize = readU32(p + 20);
    entry.uncompressedSize = readU32(p + 24);
    const uint32_t localOffset = readU32(p + 42);
    if (entry.compressedSize == kZip64Marker32 || entry.uncompressedSize == kZip64Marker32 ||
        localOffset == kZip64Marker32) {
      throw CZipError("ZIP64 entries are not supported");
    }
    entry.localHeader = archiveStart + localOffset;
    entry.crc = readU32(p + 16);
    entry.method = readU16(p + 10);
    entry.flags = readU16(p + 8);
    entry.dosDateTime = readU32(p + 12);
    entry.extraOffset = uint64_t(p - m_data) + zip::kCentralHeaderSize + nameLength;
    entry.extraLength = readU16(p + 30);
    entry.nameOffset = m_names.length();
    entry.nameLength = nameLength;
    m_names.append(reinterpret_cast<const char*>(p + zip::kCentralHeaderSize), nameLength);
    p += recordSize;
    left -= recordSize;
  }
  // The format separates with '/'; a backslash from a tool that wrote Windows
  // paths means the same.
  std::replace(m_names.begin(), m_names.end(), '\\', '/');
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const Entry& a, const Entry& b) { return a.localHeader < b.localHeader; });
}

int32_t CZipReader::entryCount() const { return m_entries.length(); }

CSpan<char> CZipReader::entryName(int32_t i) const {
  const Entry& entry = m_entries[i];
  return CSpan<char>(m_names.data() + entry.nameOffset, entry.nameLength);
}

uint32_t CZipReader::uncompressedSize(int32_t i) const { return m_entries[i].uncompressedSize; }

CZipReader::Facts CZipReader::facts(int32_t i) const {
  const Entry& entry = m_entries[i];
  return Facts{entry.uncompressedSize, entry.compressedSize, entry.crc, entry.method, entry.dosDateTime,
               CSpan<uint8_t>(m_data + entry.extraOffset, entry.extraLength)};
}

CSpan<char> CZipReader::comment() const {
  if (!m_open) return CSpan<char>();
  return CSpan<char>(reinterpret_cast<const char*>(m_data) + m_end.record + zip::kEndRecordSize,
                     int32_t(m_end.commentLength));
}

CSpan<uint8_t> CZipReader::directory() const {
  if (!m_open) return CSpan<uint8_t>();
  const size_t end = size_t(m_end.record) + zip::kEndRecordSize + m_end.commentLength;
  return CSpan<uint8_t>(m_data + m_directoryStart, int32_t(end - m_directoryStart));
}

CZipReader::Location CZipReader::locate(int32_t i) const {
  if (i < 0 || i >= entryCount()) throw CZipError("no entry " + std::to_string(i));
  const Entry& entry = m_entries[i];
  if (entry.flags & (zip::kFlagEncrypted | zip::kFlagStrongEncryption)) fail(i, "is encrypted");
  if (entry.method == zip::kMethodStored) {
    if (entry.compressedSize != entry.uncompressedSize) fail(i, "has sizes that disagree");
  } else if (entry.method == zip::kMethodDeflated) {
    if (entry.uncompressedSize > entry.compressedSize * kMaxDeflateRatio) fail(i, "has sizes that disagree");
  } else {
    fail(i, ("uses compression method " + std::to_string(entry.method) + ", not stored or deflated").c_str());
  }
  if (entry.localHeader + zip::kLocalHeaderSize > m_directoryStart ||
      readU32(m_data + entry.localHeader) != zip::kLocalHeaderSignature) {
    fail(i, "has no local header inside the archive");
  }
  const uint8_t* header = m_data + entry.localHeader;
  const uint64_t dataStart = entry.localHeader + zip::kLocalHeaderSize + readU16(header + 26) + readU16(header + 28);
  if (dataStart + entry.compressedSize > m_directoryStart) fail(i, "has data outside the archive");
  return Location{m_data + dataStart, &entry};
}

void CZipReader::fail(int32_t i, const char* what) const {
  const CSpan<char> name = entryName(i);
  throw CZipError("entry \"" + std::string(name.data(), size_t(name.length())) + "\" " + what);
}

void CZipReader::readEntry(int32_t i, uint8_t* destination) const {
  CZipEntryStream stream(*this, i);
  stream.read(destination, uncompressedSize(i));
  stream.close();
}

const uint8_t* CZipReader::bytesInPlace(int32_t i) const {
  const Location where = locate(i);
  return where.entry->method == zip::kMethodStored ? where.data : nullptr;
}

void CZipReader::close() {
  m_mapping.close();
  m_data = nullptr;
  m_size = 0;
  m_directoryStart = 0;
  m_end = CArchiveEnd();
  m_open = false;
  m_entriesRead = false;
  m_entries.release();
  m_names.release();
}

}  // namespace qov
