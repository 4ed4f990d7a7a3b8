// The growable-array family every module keeps its text, bytes and small
// tables in: a non-owning view (CSpan), an owning heap block with one growth
// rule (CBuffer) and a variant that keeps a zero element behind the last one
// (CTerminatedBuffer). Every change of length goes through the virtual
// setLength, so a derived class sees all of them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace qov {

// Ends the process with a one-line diagnostic on standard error. Called when
// the heap is exhausted or a size no 32-bit length can hold is asked for.
[[noreturn]] void failOutOfMemory();

// Number of elements before the first zero element (0 for a null pointer).
template <class E>
int32_t countToZero(const E* p) {
  int32_t n = 0;
  if (p) {
    while (p[n] != E(0)) ++n;
  }
  return n;
}

template <class E>
class CSpan {
  static_assert(std::is_trivially_copyable_v<E>, "buffers hold plain elements");

public:
  CSpan() = default;
  // A length of -1 means "up to the first zero element".
  CSpan(const E* data, int32_t length)
      : m_data(const_cast<E*>(data)), m_length(length < 0 ? countToZero(data) : length) {}
  CSpan(const CSpan&) = default;  // shares the data, also when given a buffer
  CSpan& operator=(const CSpan&) = default;
  virtual ~CSpan() = default;

  const E* data() const { return m_data; }
  int32_t length() const { return m_length; }
  bool empty() const { return m_length == 0; }
  const E* begin() const { return m_data; }
  const E* end() const { return m_data + m_length; }

protected:
  E* m_data = nullptr;
  int32_t m_length = 0;
};

template <class E>
class CBuffer : public CSpan<E> {
public:
  CBuffer() = default;
  CBuffer(const E* p, int32_t n) { CBuffer::append(p, n); }
  CBuffer(const CBuffer& other) : CSpan<E>() { CBuffer::append(other.m_data, other.m_length); }
  CBuffer(CBuffer&& other) noexcept : CSpan<E>() { takeFrom(other); }
  CBuffer& operator=(const CBuffer& other) {
    if (this != &other) {
      setLength(0);
      append(other.m_data, other.m_length);
    }
    return *this;
  }
  CBuffer& operator=(CBuffer&& other) noexcept {
    if (this != &other) {
      std::free(this->m_data);
      takeFrom(other);
    }
    return *this;
  }
  ~CBuffer() override { std::free(this->m_data); }

  // Makes room by the growth rule and sets the length; shrinking keeps the block.
  virtual void setLength(int32_t n) {
    if (n < 0) n = 0;
    reserve(n);
    this->m_length = n;
  }

  E* data() { return this->m_data; }
  const E* data() const { return this->m_data; }
  E* begin() { return this->m_data; }
  E* end() { return this->m_data + this->m_length; }
  const E* begin() const { return this->m_data; }
  const E* end() const { return this->m_data + this->m_length; }
  int32_t capacity() const { return m_capacity; }
  E& operator[](int32_t i) { return this->m_data[i]; }
  const E& operator[](int32_t i) const { return this->m_data[i]; }

  // Appends n elements from p; n = -1 counts up to the first zero element
  // (for elements that have a zero). p may point into this buffer's own block.
  void append(const E* p, int32_t n) {
    if constexpr (std::is_arithmetic_v<E>) {
      if (n < 0) n = countToZero(p);
    }
    if (n <= 0) return;
    const int64_t oldLength = this->m_length;
    const bool ownData = p >= this->m_data && p < this->m_data + m_capacity;
    const std::ptrdiff_t ownOffset = ownData ? p - this->m_data : 0;
    setLength(checkedLength(oldLength + n));
    if (ownData) p = this->m_data + ownOffset;
    std::memmove(this->m_data + oldLength, p, size_t(n) * sizeof(E));
  }
  void append(const CSpan<E>& other) { append(other.data(), other.length()); }

  // Opens n elements at pos (clamped to 0..length) and returns a pointer to them.
  E* insertGap(int32_t pos, int32_t n) {
    const int32_t oldLength = this->m_length;
    if (pos < 0) pos = 0;
    if (pos > oldLength) pos = oldLength;
    if (n > 0) {
      setLength(checkedLength(int64_t(oldLength) + n));
      std::memmove(this->m_data + pos + n, this->m_data + pos, size_t(oldLength - pos) * sizeof(E));
    }
    return this->m_data + pos;
  }

  // Reallocates the block to exactly n elements when it holds fewer, for
  // callers with a capacity rule of their own; never shrinks.
  void reserveExactly(int32_t n) {
    if (n > m_capacity) reallocate(n);
  }

  // Frees the block: data null, length and capacity 0.
  void release() {
    std::free(this->m_data);
    this->m_data = nullptr;
    this->m_length = 0;
    m_capacity = 0;
  }

  // Takes over a block from std::malloc/realloc holding n elements.
  void adopt(E* block, int32_t n) {
    std::free(this->m_data);
    this->m_data = block;
    this->m_length = n;
    m_capacity = n;
  }

protected:
  // The growth rule: at least 8, else double, else the next multiple of 8
  // that leaves 4 spare elements.
  void reserve(int64_t required) {
    if (required <= m_capacity) return;
    int64_t capacity = m_capacity < 8 ? 8 : m_capacity;
    if (required > capacity) capacity *= 2;
    if (required > capacity) capacity = (required + 11) & ~int64_t(7);
    reallocate(capacity);
  }

  void reallocate(int64_t capacity) {
    if (capacity > INT32_MAX || uint64_t(capacity) > SIZE_MAX / sizeof(E)) failOutOfMemory();
    void* block = std::realloc(this->m_data, size_t(capacity) * sizeof(E));
    if (!block) failOutOfMemory();
    this->m_data = static_cast<E*>(block);
    m_capacity = int32_t(capacity);
  }

  static int32_t checkedLength(int64_t n) {
    if (n > INT32_MAX) failOutOfMemory();
    return int32_t(n);
  }

private:
  void takeFrom(CBuffer& other) {
    this->m_data = other.m_data;
    this->m_length = other.m_length;
    m_capacity = other.m_capacity;
    other.m_data = nullptr;
    other.m_length = 0;
    other.m_capacity = 0;
  }

  int32_t m_capacity = 0;
};

// A buffer that always keeps a zero element behind its last one, so its data
// can be passed wherever a zero-terminated string is expected. It owns a
// block of at least 8 elements from construction on.
template <class E>
class CTerminatedBuffer : public CBuffer<E> {
public:
  CTerminatedBuffer() { setLength(0); }
  CTerminatedBuffer(const E* p, int32_t n) {
    setLength(0);
    this->append(p, n);
  }
  CTerminatedBuffer(const CTerminatedBuffer& other) : CBuffer<E>() {
    setLength(0);
    this->append(other.m_data, other.m_length);
  }
  CTerminatedBuffer(CTerminatedBuffer&& other) noexcept = default;
  CTerminatedBuffer& operator=(const CTerminatedBuffer& other) = default;
  CTerminatedBuffer& operator=(CTerminatedBuffer&& other) noexcept = default;

  void setLength(int32_t n) override {
    if (n < 0) n = 0;
    this->reserve(int64_t(n) + 1);
    this->m_length = n;
    this->m_data[n] = E(0);
  }
};

using CByteBuffer = CBuffer<uint8_t>;
using CIntArray = CBuffer<int32_t>;

}  // namespace qov
