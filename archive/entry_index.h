// The sorted name index of one archive, or of a whole tree of archives.
#pragma once

#include <cstdint>

#include "archive/zip_reader.h"
#include "base/buffer.h"
#include "base/text_buffer.h"

namespace qov {

// The order every index is sorted and searched in: the shorter name first;
// at equal length the first differing byte decides, taken as signed, where
// '/' and '\' count as the same byte. 0 means the names are equal.
int compareNames(const char* a, int32_t aLength, const char* b, int32_t bLength);

class CEntryIndex {
public:
  struct Pair {
    const char* name;  // the reader's stored name, not copied: valid while the reader is open
    int32_t length;
    int32_t entryIndex;  // the reader's number of the entry
    int32_t archive;     // which archive of a tree holds the entry; 0 in the index of one archive
  };

  // Fills the pairs from the reader's entries and sorts them; empties nestedPositions.
  void build(const CZipReader& reader);
  // The index over several archives at once: the pairs of every part, marked
  // with the part's position in parts, sorted by name and then by that
  // position, so among equal names those of earlier parts come first.
  void buildTree(const CEntryIndex* const* parts, int32_t count);

  // The entryIndex of an entry named by the length bytes, or -1.
  int32_t lookup(const char* bytes, int32_t length) const;
  // The position of the first pair named by the length bytes whose archive
  // is firstArchive or later, or -1. The pairs of the same name follow it.
  int32_t findFirst(const char* bytes, int32_t length, int32_t firstArchive) const;
  int32_t count() const { return m_pairs.length(); }
  const Pair& at(int32_t position) const { return m_pairs[position]; }

  // Appends the positions of the entries named "*.jar" or "*.zip" (any
  // case, at least one byte before the dot) to nestedPositions; returns how
  // many it appended.
  int32_t collectNestedArchives();
  // The name of the pair at nestedPositions[i].
  CTextBuffer nestedName(int32_t i) const;

  void clear();

  CIntArray nestedPositions;  // ascending positions in the pairs

private:
  void sort();

  CBuffer<Pair> m_pairs;
};

}  // namespace qov
