// A reader of the published ZIP format over a file or a block of memory.
// Bytes before the archive are accepted: the archive's start is derived from
// the end record. Failures throw CZipError.
//
// Once open, the reader never changes: every query is const and any number of
// threads may read entries at once, each through its own CZipEntryStream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "archive/archive_end.h"
#include "base/buffer.h"
#include "platform/file.h"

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

  // What opening reads: the central directory, entry by entry, or the end of
  // the archive only (its end record, the bounds of its central directory,
  // its comment), for an archive whose entries another reader serves; such
  // a reader holds no entries.
  enum class Scope { Entries, EndOnly };

  // Opens the file at path read-only (other readers may share it). The file
  // is mapped whole, so every entry can be read without further file calls.
  void open(const char* path, Scope scope = Scope::Entries);
  // Reads the central directory of an archive opened for its end only, as
  // opening it for its entries would have; nothing more for one whose
  // entries are read. Throws CZipError, and the reader is closed.
  void readEntries();
  bool entriesRead() const { return m_entriesRead; }
  // Opens a block the caller owns and keeps unchanged until close.
  void openMemory(const uint8_t* block, size_t size);
  bool isOpen() const;
  // Where the archive ends: its end record, its comment's length and a
  // certificate table passed over behind it.
  const CArchiveEnd& end() const { return m_end; }
  // The archive's comment, as long as its end record says; valid until close.
  CSpan<char> comment() const;
  // The central directory, the end record and the comment, as they lie:
  // they change with anything the archive holds. Valid until close.
  CSpan<uint8_t> directory() const;

  // Entries are numbered in the order of their local headers.
  int32_t entryCount() const;
  // The stored name of entry i, '/' between its parts (a stored '\' reads
  // as '/'); valid until close.
  CSpan<char> entryName(int32_t i) const;
  uint64_t uncompressedSize(int32_t i) const;
  // What the central directory records of entry i, as a jar's own reader
  // reports it: sizes, CRC-32, method, the DOS date (high 16 bits) and time
  // (low 16 bits), and the extra field (valid until close).
  struct Facts {
    uint64_t uncompressedSize;
    uint64_t compressedSize;
    uint32_t crc;
    uint16_t method;
    uint32_t dosDateTime;
    CSpan<uint8_t> extra;
  };
  Facts facts(int32_t i) const;

  // Reads entry i whole into destination, which has room for
  // uncompressedSize(i) bytes. Throws when the entry cannot be read to the
  // last byte with a matching CRC-32; destination then holds nothing usable.
  void readEntry(int32_t i, uint8_t* destination) const;
  // For a stored entry: its bytes where they lie in the file or block, valid
  // until close. Their CRC-32 is not checked here: a nested archive read in
  // place is checked entry by entry, as its entries are read. Null for an
  // entry that would have to be inflated; throws for one that cannot be read.
  const uint8_t* bytesInPlace(int32_t i) const;

  void close();

private:
  friend class CZipEntryStream;

  struct Entry {
    uint64_t localHeader;  // position in the file or block
    uint64_t compressedSize;
    uint64_t uncompressedSize;
    uint32_t crc;
    uint16_t method;
    uint16_t flags;
    int32_t nameOffset;  // in m_names
    int32_t nameLength;
    uint32_t dosDateTime;
    uint64_t extraOffset;  // in the file or block
    uint16_t extraLength;
  };

  // Where entry i's bytes lie, checked against the bounds of the archive.
  struct Location {
    const uint8_t* data;
    const Entry* entry;
  };

  void openBlock(const uint8_t* block, size_t size, Scope scope);
  void readCentralDirectory();
  // Throws unless entry i can be read: known method, not encrypted, its
  // local header and data inside the archive, sizes that agree.
  Location locate(int32_t i) const;
  [[noreturn]] void fail(int32_t i, const char* what) const;

  platform::CFileMapping m_mapping;
  const uint8_t* m_data = nullptr;
  uint64_t m_directoryStart = 0;  // entry data ends before it
  uint64_t m_directoryEnd = 0;
  uint64_t m_archiveStart = 0;    // what the directory's offsets count from
  int32_t m_listedEntries = 0;    // as the end records say
  CArchiveEnd m_end;
  bool m_open = false;
  bool m_entriesRead = false;
  CBuffer<Entry> m_entries;
  CBuffer<char> m_names;
};

}  // namespace qov
