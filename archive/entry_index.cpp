/*
 * Builds, merges and searches sorted arrays of Pairs that point into a reader's names. For a
 * multi-release jar at a high enough release, build adds a second pair for each versioned entry,
 * under the name without its versions prefix. merge copies parts that are already sorted one after
 * another and then merges neighbouring runs. findFirst searches by halves in the same order. Every
 * step uses ComesBefore, so names come shortest first, and equal names come by archive, then by
 * highest version, then by entry.
 */
#include "archive/entry_index.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/text_buffer.h"

namespace qov {
namespace {

constexpr std::string_view kVersionsFolder = "META-INF/versions/";
constexpr int32_t kFirstVersion = 9;

// The signed cast ranks bytes above 127 below ASCII. Example: in "a/b" against "a.b", '/' ranks as
// '\' (92) against '.' (46), so "a.b" comes first.
signed char ranked(char c) { return static_cast<signed char>(c == '/' ? '\\' : c); }

bool endsWithNoCase(const CEntryIndex::Pair& pair, std::string_view suffix) {
  // Callers check that the name is at least five bytes long, so the start stays inside the name.
  return equalsNoCase(std::string_view(pair.name + pair.length - suffix.size(), suffix.size()), suffix);
}

// Equal stretches are skipped eight bytes at a time, since the names of one
// archive tend to share long package prefixes.
inline int compareSameLength(const char* a, const char* b, int32_t length) {
  int32_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    // A word compare only detects a difference; the byte loop below finds where it is and ranks
    // it.
    if (x != y) break;
  }
  for (; i < length; ++i) {
    const int difference = ranked(a[i]) - ranked(b[i]);
    if (difference != 0) return difference;
  }
  return 0;
}

// Among equal names: the earlier archive, then a multi-release jar's
// highest version, then the entry that comes first in its archive, so a
// build always gives the same order.
struct ComesBefore {
  bool operator()(const CEntryIndex::Pair& a, const CEntryIndex::Pair& b) const {
    const int byName = compareNames(a.name, a.length, b.name, b.length);
    if (byName != 0) return byName < 0;
    if (a.archive != b.archive) return a.archive < b.archive;
    if (a.version != b.version) return a.version > b.version;
    return a.entry < b.entry;
  }
};

}  // namespace

int compareNames(const char* a, int32_t aLength, const char* b, int32_t bLength) {
  // Example: "ab" against "abc" gives -1, whatever the bytes are.
  if (aLength != bLength) return aLength - bLength;
  return compareSameLength(a, b, aLength);
}

int32_t multiReleaseVersion(std::string_view name, size_t& restStart) {
  if (name.substr(0, kVersionsFolder.size()) != kVersionsFolder) return 0;
  size_t i = kVersionsFolder.size();
  // An empty version or one with a leading zero is rejected.
  if (i == name.size() || name[i] < '1' || name[i] > '9') return 0;
  int32_t version = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    // The bound is checked before multiplying, so version never exceeds 99999.
    if (version > 9999) return 0;
    version = version * 10 + (name[i] - '0');
  }
  // Example: "META-INF/versions/11/a/B.class" gives 11 and restStart 21. A name that ends right
  // after the slash has an empty rest and is rejected.
  if (version < kFirstVersion || i + 1 >= name.size() || name[i] != '/') return 0;
  restStart = i + 1;
  return version;
}

void CEntryIndex::build(const CZipReader& reader, int32_t archive, int32_t release) {
  const int32_t n = reader.entryCount();
  m_pairs.setLength(0);
  for (int32_t i = 0; i < n; ++i) {
    const CSpan<char> name = reader.entryName(i);
    const Pair pair{name.data(), name.length(), i, 0, archive};
    m_pairs.append(&pair, 1);
    size_t rest = 0;
    const int32_t version =
        release >= kFirstVersion ? multiReleaseVersion(std::string_view(name.data(), size_t(name.length())), rest) : 0;
    if (version != 0 && version <= release) {
      const Pair standIn{name.data() + rest, name.length() - int32_t(rest), i, version, archive};
      m_pairs.append(&standIn, 1);
    }
  }
  std::sort(m_pairs.begin(), m_pairs.end(), ComesBefore());
}

// Each part is sorted already, so neighbouring runs are merged in rounds
// instead of sorting everything again.
void CEntryIndex::merge(const CEntryIndex* const* parts, int32_t count) {
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) total += parts[i]->count();
  // The combined count must fit the buffer's int32_t length.
  if (total > INT32_MAX) failOutOfMemory();
  m_pairs.setLength(int32_t(total));
  CIntArray runStarts;
  Pair* out = m_pairs.data();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t start = int32_t(out - m_pairs.data());
    runStarts.append(&start, 1);
    out = std::copy(parts[i]->m_pairs.begin(), parts[i]->m_pairs.end(), out);
  }
  const int32_t end = m_pairs.length();
  runStarts.append(&end, 1);
  while (runStarts.length() > 2) {
    CIntArray merged;
    // Example: with runStarts {0,3,5,9}, the first round merges [0,3) with [3,5) and carries [5,9)
    // over unchanged, giving {0,5,9}. The next round gives {0,9}.
    for (int32_t r = 0; r + 1 < runStarts.length(); r += 2) {
      merged.append(&runStarts[r], 1);
      if (r + 2 < runStarts.length()) {
        std::inplace_merge(m_pairs.data() + runStarts[r], m_pairs.data() + runStarts[r + 1],
                           m_pairs.data() + runStarts[r + 2], ComesBefore());
      }
    }
    merged.append(&end, 1);
    runStarts = std::move(merged);
  }
}

int32_t CEntryIndex::findFirst(const char* name, int32_t length) const {
  const Pair key{name, length, -1, INT32_MAX, -1};  // before every pair of that name
  const Pair* end = m_pairs.data() + m_pairs.length();
  const Pair* found = std::lower_bound(m_pairs.data(), end, key, ComesBefore());
  // lower_bound finds the first pair that is not before the key, which may carry another name, so
  // the name is checked here.
  if (found == end || compareNames(found->name, found->length, name, length) != 0) return -1;
  return int32_t(found - m_pairs.data());
}

bool CEntryIndex::holdsVersionedEntries() const {
  return std::any_of(m_pairs.begin(), m_pairs.end(), [](const Pair& pair) {
    return std::string_view(pair.name, size_t(pair.length)).substr(0, kVersionsFolder.size()) == kVersionsFolder;
  });
}

CIntArray CEntryIndex::nestedArchives() const {
  CIntArray positions;
  for (int32_t position = 0; position < m_pairs.length(); ++position) {
    const Pair& pair = m_pairs[position];
    if (pair.version == 0 && pair.length >= 5 && (endsWithNoCase(pair, ".jar") || endsWithNoCase(pair, ".zip"))) {
      positions.append(&position, 1);
    }
  }
  return positions;
}

// The pairs' memory is freed, not only emptied.
void CEntryIndex::clear() { m_pairs.release(); }

}  // namespace qov
