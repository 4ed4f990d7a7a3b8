#include "base/string_list.h"

namespace qov {

void CStringList::add(const char* s, int32_t n) {
  if (n < 0) n = countToZero(s);
  const int32_t start = pool.length();
  offsets.append(&start, 1);
  uint8_t* room = pool.insertGap(start, n + 1);
  if (n > 0) std::memcpy(room, s, size_t(n));
  room[n] = 0;
}

void CStringList::clear() {
  offsets.setLength(0);
  pool.setLength(0);
}

void CStringList::release() {
  offsets.release();
  pool.release();
}

}  // namespace qov
