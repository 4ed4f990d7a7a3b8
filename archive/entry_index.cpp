#include "archive/entry_index.h"

#include <algorithm>
#include <cstring>

namespace qov {
namespace {

signed char unifySeparator(char c) { return static_cast<signed char>(c == '/' ? '\\' : c); }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool endsWithNoCase(const CEntryIndex::Pair& pair, const char* suffix, int32_t suffixLength) {
  const char* tail = pair.name + pair.length - suffixLength;
  for (int32_t i = 0; i < suffixLength; ++i) {
    if (asciiLower(tail[i]) != suffix[i]) return false;
  }
  return true;
}

// compareNames for names without '/': those the reader stores, and queries
// once their slashes are turned. Equal stretches are skipped eight bytes at
// a time, since names in one archive tend to share long package prefixes.
inline int compareBackslashed(const char* a, int32_t aLength, const char* b, int32_t bLength) {
  if (aLength != bLength) return aLength - bLength;
  int32_t i = 0;
  for (; i + 8 <= aLength; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  for (; i < aLength; ++i) {
    if (a[i] != b[i]) return static_cast<signed char>(a[i]) - static_cast<signed char>(b[i]);
  }
  return 0;
}

// Ties between equal names go to the earlier archive, then to the entry
// that comes first in the archive, so a build always gives the same order.
struct ComesBefore {
  bool operator()(const CEntryIndex::Pair& a, const CEntryIndex::Pair& b) const {
    const int byName = compareBackslashed(a.name, a.length, b.name, b.length);
    if (byName != 0) return byName < 0;
    if (a.archive != b.archive) return a.archive < b.archive;
    return a.entryIndex < b.entryIndex;
  }
};

}  // namespace

int compareNames(const char* a, int32_t aLength, const char* b, int32_t bLength) {
  if (aLength != bLength) return aLength - bLength;
  for (int32_t i = 0; i < aLength; ++i) {
    const signed char x = unifySeparator(a[i]);
    const signed char y = unifySeparator(b[i]);
    if (x != y) return x - y;
  }
  return 0;
}

void CEntryIndex::build(const CZipReader& reader) {
  const int32_t n = reader.entryCount();
  m_pairs.setLength(n);
  for (int32_t i = 0; i < n; ++i) {
    const CSpan<char> name = reader.entryName(i);
    m_pairs[i] = Pair{name.data(), name.length(), i, 0};
  }
  std::sort(m_pairs.begin(), m_pairs.end(), ComesBefore());
  nestedPositions.setLength(0);
}

// Each part is sorted already, so neighbouring runs are merged in rounds
// instead of sorting everything again; runs stay in part order, so among
// equal names the earlier part stays first.
void CEntryIndex::buildTree(const CEntryIndex* const* parts, int32_t count) {
  int64_t total = 0;
  for (int32_t archive = 0; archive < count; ++archive) total += parts[archive]->count();
  if (total > INT32_MAX) failOutOfMemory();
  m_pairs.setLength(int32_t(total));
  CIntArray runStarts;
  Pair* out = m_pairs.data();
  for (int32_t archive = 0; archive < count; ++archive) {
    const int32_t start = int32_t(out - m_pairs.data());
    runStarts.append(&start, 1);
    for (int32_t i = 0; i < parts[archive]->count(); ++i) {
      const Pair& pair = parts[archive]->at(i);
      *out++ = Pair{pair.name, pair.length, pair.entryIndex, archive};
    }
  }
  const int32_t end = m_pairs.length();
  runStarts.append(&end, 1);
  while (runStarts.length() > 2) {
    CIntArray merged;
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
  nestedPositions.setLength(0);
}

int32_t CEntryIndex::lookup(const char* bytes, int32_t length) const {
  const int32_t position = findFirst(bytes, length, 0);
  return position < 0 ? -1 : m_pairs[position].entryIndex;
}

int32_t CEntryIndex::findFirst(const char* bytes, int32_t length, int32_t firstArchive) const {
  CBuffer<char> turned;  // only a query with slashes is copied
  if (length > 0 && std::memchr(bytes, '/', size_t(length))) {
    turned.append(bytes, length);
    std::replace(turned.begin(), turned.end(), '/', '\\');
    bytes = turned.data();
  }
  const Pair key{bytes, length, -1, firstArchive};
  const Pair* end = m_pairs.data() + m_pairs.length();
  const Pair* found = std::lower_bound(m_pairs.data(), end, key, ComesBefore());
  if (found == end || compareBackslashed(found->name, found->length, bytes, length) != 0) return -1;
  return int32_t(found - m_pairs.data());
}

int32_t CEntryIndex::collectNestedArchives() {
  int32_t added = 0;
  for (int32_t position = 0; position < m_pairs.length(); ++position) {
    const Pair& pair = m_pairs[position];
    if (pair.length >= 5 && (endsWithNoCase(pair, ".jar", 4) || endsWithNoCase(pair, ".zip", 4))) {
      nestedPositions.append(&position, 1);
      ++added;
    }
  }
  return added;
}

CTextBuffer CEntryIndex::nestedName(int32_t i) const {
  const Pair& pair = m_pairs[nestedPositions[i]];
  return CTextBuffer(pair.name, pair.length);
}

void CEntryIndex::clear() {
  m_pairs.release();
  nestedPositions.release();
}

}  // namespace qov
