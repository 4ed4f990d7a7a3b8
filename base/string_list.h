// An ordered list of zero-terminated texts packed into one byte pool, with
// the start offset of each entry beside it.
#pragma once

#include "base/buffer.h"

namespace qov {

class CStringList {
public:
  // Appends s up to its zero byte (n = -1) or its first n bytes, plus a zero.
  void add(const char* s, int32_t n = -1);
  int32_t count() const { return m_offsets.length(); }
  const char* at(int32_t i) const { return reinterpret_cast<const char*>(m_pool.data() + m_offsets[i]); }
  // Empties the list and keeps both blocks for reuse.
  void clear();
  void release();

private:
  CIntArray m_offsets;
  CByteBuffer m_pool;
};

}  // namespace qov
