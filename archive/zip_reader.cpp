#include "archive/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "archive/zip_entry_stream.h"
#include "archive/zip_format.h"
#include "base/little_endian.h"

namespace qov {


namespace {

// Deflate never turns one compressed byte into more than 1032 bytes (four
// 258-byte matches of two bits each), so a larger recorded size is a lie.
// Checking it first keeps a damaged record from asking for gigabytes.
constexpr uint64_t kMaxDeflateRatio = 1032;

// A local header offset that lies outside the archive.
constexpr uint64_t kNowhere = UINT64_MAX;

const char* const kSplit = "archives split over several disks are not supported";

// The central directory as the end of an archive describes it: its entry
// count, size and offset from the archive's start, and where it ends.
struct DirectoryBounds {
  uint64_t count;
  uint64_t size;
  uint64_t offset;
  uint64_t end;
};

// The classic end record's values, or those of the ZIP64 end record that a
// locator right in front of it names, as the runtime's own reader takes
// them: the locator's offset is a position in the file (a launcher in front
// of the archive included), and a ZIP64 record that is not there, or that
// disagrees with a classic field holding no marker, leaves the classic values.
DirectoryBounds directoryBounds(const uint8_t* block, size_t endRecord) {
  const uint8_t* record = block + endRecord;
  const DirectoryBounds classic{readU16(record + 10), readU32(record + 12), readU32(record + 16), endRecord};
  if (endRecord < size_t(zip::kZip64LocatorSize)) return classic;
  const size_t locatorAt = endRecord - size_t(zip::kZip64LocatorSize);
  const uint8_t* locator = block + locatorAt;
  if (readU32(locator) != zip::kZip64LocatorSignature) return classic;
  if (readU32(locator + 4) != 0 || readU32(locator + 16) > 1) throw CZipError(kSplit);
  const uint64_t at = readU64(locator + 8);
  if (locatorAt < size_t(zip::kZip64EndRecordSize) || at > locatorAt - size_t(zip::kZip64EndRecordSize) ||
      readU32(block + at) != zip::kZip64EndRecordSignature) {
    return classic;
  }
  const uint8_t* wide = block + at;
  if (readU32(wide + 16) != 0 || readU32(wide + 20) != 0 || readU64(wide + 24) != readU64(wide + 32)) {
    throw CZipError(kSplit);
  }
  const DirectoryBounds bounds{readU64(wide + 32), readU64(wide + 40), readU64(wide + 48), at};
  const bool agrees = (classic.count == zip::kMarker16 || classic.count == bounds.count) &&
                      (classic.size == zip::kMarker32 || classic.size == bounds.size) &&
                      (classic.offset == zip::kMarker32 || classic.offset == bounds.offset);
  return agrees ? bounds : classic;
}

// Takes the values of the fields that hold their marker from the entry's
// ZIP64 extra block, 8 bytes each in this order; false when the block or
// one of the values is missing. A block that runs past the extra field ends
// the search.
bool widenFromExtra(const uint8_t* extra, uint32_t length, uint64_t* const (&fields)[3]) {
  for (uint32_t at = 0; length - at >= 4;) {
    const uint32_t size = readU16(extra + at + 2);
    const uint32_t data = at + 4;
    if (size > length - data) return false;
    if (readU16(extra + at) == zip::kZip64ExtraId) {
      uint32_t used = 0;
      for (uint64_t* field : fields) {
        if (*field != zip::kMarker32) continue;
        if (size - used < 8) return false;
        *field = readU64(extra + data + used);
        used += 8;
      }
      return true;
    }
    at = data + size;
  }
  return false;
}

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
// archive_end.h). The central directory ends where that record begins, or
// the ZIP64 end record in front of it, and the archive starts
// directory-offset bytes before the directory, so any bytes in front of the
// archive are simply skipped.
void CZipReader::openBlock(const uint8_t* block, size_t size, Scope scope) {
  try {
    m_end = findArchiveEnd(block, size);
    if (m_end.record < 0) {
      throw CZipError(m_end.trailingBytes ? "bytes that are no part of it follow the archive's comment"
                                          : "not a ZIP archive: no end record");
    }
    const uint8_t* record = block + m_end.record;
    if (readU16(record + 4) != 0 || readU16(record + 6) != 0 || readU16(record + 8) != readU16(record + 10)) {
      throw CZipError(kSplit);
    }
    const DirectoryBounds directory = directoryBounds(block, size_t(m_end.record));
    if (directory.offset > directory.end || directory.size > directory.end - directory.offset) {
      throw CZipError("not a ZIP archive: the central directory does not fit before the end record");
    }
    // Every record takes at least its fixed part, so a larger count is a lie
    // that must not size anything.
    if (directory.count > directory.size / zip::kCentralHeaderSize) throw CZipError("damaged central directory");
    if (directory.size > INT32_MAX) throw CZipError("the central directory is too large");
    m_data = block;
    m_directoryStart = directory.end - directory.size;
    m_directoryEnd = directory.end;
    m_archiveStart = m_directoryStart - directory.offset;
    m_listedEntries = int32_t(directory.count);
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

// The directory's bounds and count were checked when the archive was opened.
void CZipReader::readCentralDirectory() {
  const uint8_t* p = m_data + m_directoryStart;
  const uint8_t* const directoryEnd = m_data + m_directoryEnd;
  m_entries.setLength(m_listedEntries);
  for (int32_t i = 0; i < m_listedEntries; ++i) {
    const size_t left = size_t(directoryEnd - p);
    if (left < size_t(zip::kCentralHeaderSize) || readU32(p) != zip::kCentralHeaderSignature) {
      throw CZipError("damaged central directory");
    }
    const uint16_t nameLength = readU16(p + 28);
    const uint16_t extraLength = readU16(p + 30);
    const size_t recordSize = size_t(zip::kCentralHeaderSize) + nameLength + extraLength + readU16(p + 32);
    if (recordSize > left) throw CZipError("damaged central directory");

    Entry& entry = m_entries[i];
    entry.nameOffset = m_names.length();
    entry.nameLength = nameLength;
    m_names.append(reinterpret_cast<const char*>(p + zip::kCentralHeaderSize), nameLength);
    entry.compressedSize = readU32(p + 20);
    entry.uncompressedSize = readU32(p + 24);
    uint64_t localOffset = readU32(p + 42);
    const uint8_t* extra = p + zip::kCentralHeaderSize + nameLength;
    uint64_t* const widened[] = {&entry.uncompressedSize, &entry.compressedSize, &localOffset};
    if ((entry.compressedSize == zip::kMarker32 || entry.uncompressedSize == zip::kMarker32 ||
         localOffset == zip::kMarker32) &&
        !widenFromExtra(extra, extraLength, widened)) {
      fail(i, "has a damaged ZIP64 extra field");
    }
    entry.localHeader = localOffset <= m_directoryStart - m_archiveStart ? m_archiveStart + localOffset : kNowhere;
    entry.crc = readU32(p + 16);
    entry.method = readU16(p + 10);
    entry.flags = readU16(p + 8);
    entry.dosDateTime = readU32(p + 12);
    entry.extraOffset = uint64_t(extra - m_data);
    entry.extraLength = extraLength;
    p += recordSize;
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

uint64_t CZipReader::uncompressedSize(int32_t i) const { return m_entries[i].uncompressedSize; }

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
  if (entry.uncompressedSize > UINT32_MAX || entry.compressedSize > UINT32_MAX) {
    fail(i, "is 4 GiB or larger, more than the launcher reads");
  }
  if (entry.method == zip::kMethodStored) {
    if (entry.compressedSize != entry.uncompressedSize) fail(i, "has sizes that disagree");
  } else if (entry.method == zip::kMethodDeflated) {
    if (entry.uncompressedSize > entry.compressedSize * kMaxDeflateRatio) fail(i, "has sizes that disagree");
  } else {
    fail(i, ("uses compression method " + std::to_string(entry.method) + ", not stored or deflated").c_str());
  }
  if (entry.localHeader > m_directoryStart || m_directoryStart - entry.localHeader < uint64_t(zip::kLocalHeaderSize) ||
      readU32(m_data + entry.localHeader) != zip::kLocalHeaderSignature) {
    fail(i, "has no local header inside the archive");
  }
  const uint8_t* header = m_data + entry.localHeader;
  const uint64_t dataStart = entry.localHeader + zip::kLocalHeaderSize + readU16(header + 26) + readU16(header + 28);
  if (dataStart > m_directoryStart || entry.compressedSize > m_directoryStart - dataStart) {
    fail(i, "has data outside the archive");
  }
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
  m_directoryStart = 0;
  m_directoryEnd = 0;
  m_archiveStart = 0;
  m_listedEntries = 0;
  m_end = CArchiveEnd();
  m_open = false;
  m_entriesRead = false;
  m_entries.release();
  m_names.release();
}

}  // namespace qov
