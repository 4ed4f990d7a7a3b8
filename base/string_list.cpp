/*
 * Each add copies its text and a zero onto the pool's end; growing may move the pool, so earlier
 * pointers from at go stale.
 */
#include "base/string_list.h"

namespace qov {

void CStringList::add(const char* s, int32_t n) {
  if (n < 0) n = countToZero(s);
  const int32_t start = m_pool.length();
  m_offsets.append(&start, 1);
  uint8_t* room = m_pool.insertGap(start, n + 1);
  if (n > 0) std::memcpy(room, s, size_t(n));
  room[n] = 0;
}

void CStringList::clear() {
  m_offsets.setLength(0);
  m_pool.setLength(0);
}

void CStringList::release() {
  m_offsets.release();
  m_pool.release();
}

}  // namespace qov
