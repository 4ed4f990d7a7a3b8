// The sorted name index of one archive, or of several archives of a tree
// merged into one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/zip_reader.h"
#include "base/buffer.h"

namespace qov {

// The order every index is sorted and searched in: the shorter name first;
// at equal length the first differing byte decides, taken as signed, with
// '/' ranked as '\' (the order packages have always been searched in). 0
// means equal. Names compared here use '/' only, as the reader gives them.
int compareNames(const char* a, int32_t aLength, const char* b, int32_t bLength);

// K of a name META-INF/versions/K/rest, the version a multi-release jar
// serves rest for (9 and up, written as Java writes it: no sign, no leading
// zero), and where rest begins; 0 when the name is no such name.
int32_t multiReleaseVersion(std::string_view name, size_t& restStart);

class CEntryIndex {
public:
  struct Pair {
    const char* name;  // in the reader's stored names, not copied: valid while it is open
    int32_t length;
    int32_t entry;    // the reader's number of the entry
    int32_t version;  // K for META-INF/versions/K/name standing in for name; 0 for every entry as stored
    int32_t archive;  // the archive's number in the search order of its tree
  };

  // Fills and sorts the pairs of the reader's entries, marked with archive.
  // With a release of 9 or more, a multi-release jar's entries
  // META-INF/versions/K/name for 9 <= K <= release also stand for name,
  // the highest K first, ahead of name itself.
  void build(const CZipReader& reader, int32_t archive, int32_t release);
  // The index of several archives at once, the parts in search order: among
  // equal names those of earlier archives come first.
  void merge(const CEntryIndex* const* parts, int32_t count);

  // The position of the first pair named by the length bytes ('/' only), or
  // -1. The pairs of the same name follow it: by archive, then version.
  int32_t findFirst(const char* name, int32_t length) const;
  int32_t count() const { return m_pairs.length(); }
  const Pair& at(int32_t position) const { return m_pairs[position]; }

  // True when some entry lies below META-INF/versions/.
  bool holdsVersionedEntries() const;
  // The positions of the entries named "*.jar" or "*.zip" (any case, at
  // least one byte before the dot), ascending: the nested archives.
  CIntArray nestedArchives() const;

  void clear();

private:
  CBuffer<Pair> m_pairs;
};

}  // namespace qov
