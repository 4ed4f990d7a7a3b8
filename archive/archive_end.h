// Where the archive appended to a program image ends. Its end record and
// comment end the file; a signed Windows image carries its certificate table
// behind them (Authenticode signs everything before the table, archive and
// configuration included), with up to 7 zero bytes in between, as signers
// align the table to 8 bytes. Anything else after the comment is damage.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qov {

struct CArchiveEnd {
  // The end record's offset, and its comment's length as the record says;
  // record is -1 when no record ends the archive as it must.
  int64_t record = -1;
  uint32_t commentLength = 0;
  // A certificate table that ends the file, passed over: its offset and
  // size; size 0 when the file has none.
  uint64_t certificateTable = 0;
  uint32_t certificateTableSize = 0;
  // With no record found: true when an end-record signature was there but
  // bytes that nothing accounts for follow its comment.
  bool trailingBytes = false;
};

// Looks at bytes[0, size), a whole file: the PE headers at its start for a
// certificate table at its end, then for the last end record whose comment,
// as long as its length field says, ends at the table (or 1 to 7 zero bytes
// before it) or, without a table, at the end of the file.
CArchiveEnd findArchiveEnd(const uint8_t* bytes, size_t size);

}  // namespace qov
