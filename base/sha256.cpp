/*
 * Computes SHA-256 over data fed in pieces. update gathers bytes into 64-byte blocks and passes
 * each full block to compress, which folds it into the eight-word state. finish feeds its padding
 * back through update, so the last one or two blocks take the same path, and then writes the state
 * out. The bit length must be taken before that padding is fed, because update counts the padding
 * too.
 */
#include "base/sha256.h"

#include <algorithm>
#include <cstring>

namespace qov {
namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<uint32_t, 8> kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie in 1..31, since a shift by 32 is undefined; every call here passes 2 to 25.
inline uint32_t rotateRight(uint32_t v, int n) { return v >> n | v << (32 - n); }

// The algorithm reads and writes its words big-endian.
inline uint32_t readBigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

CSha256::CSha256() : m_state(kInitialState), m_block() {}

void CSha256::compress(const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = readBigEndian32(block + 4 * i);
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = rotateRight(w[i - 15], 7) ^ rotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = rotateRight(w[i - 2], 17) ^ rotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
  uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
  // Each round shifts the eight working words down by one and puts new sums into a and e.
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = h + (rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25)) + ((e & f) ^ (~e & g)) +
                        kRoundConstants[i] + w[i];
    const uint32_t t2 = (rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The block's result is added onto the state, not assigned to it, so each block chains onto all
  // before it.
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
  m_state[4] += e;
  m_state[5] += f;
  m_state[6] += g;
  m_state[7] += h;
}

void CSha256::update(const uint8_t* data, size_t size) {
  m_totalLength += size;
  // Whole blocks are compressed where they lie; only the pieces of a block
  // that spans two calls are copied.
  if (m_blockLength > 0) {
    const size_t taken = std::min(size, m_block.size() - m_blockLength);
    std::memcpy(m_block.data() + m_blockLength, data, taken);
    m_blockLength += taken;
    data += taken;
    size -= taken;
    // With too few bytes to fill the block, all of them were taken and nothing is left to do.
    if (m_blockLength < m_block.size()) return;
    compress(m_block.data());
    m_blockLength = 0;
  }
  // Example: with 40 bytes buffered and 100 fed, 24 fill and compress the block, one whole block
  // of the remaining 76 is compressed in place, and 12 are kept.
  for (; size >= m_block.size(); data += m_block.size(), size -= m_block.size()) compress(data);
  if (size > 0) std::memcpy(m_block.data(), data, size);
  m_blockLength = size;
}

std::array<uint8_t, 32> CSha256::finish() {
  // A one bit, zeros up to 8 bytes before a block's end, then the length in
  // bits: one block more when fewer than 9 bytes of the last one are free.
  const uint64_t bitLength = m_totalLength * 8;
  uint8_t padding[72] = {0x80};
  // Example: 10 bytes buffered gives lengthAt 46 and 54 bytes fed, ending at 64; 60 buffered gives
  // 60 and 68, ending at 128; 56 buffered needs the most, 72.
  const size_t lengthAt = (m_blockLength < 56 ? 56 : 120) - m_blockLength;
  for (size_t i = 0; i < 8; ++i) padding[lengthAt + i] = uint8_t(bitLength >> (56 - 8 * i));
  update(padding, lengthAt + 8);

  std::array<uint8_t, 32> digest;
  for (size_t i = 0; i < 8; ++i) {
    // Each state word is written most significant byte first.
    for (size_t j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(m_state[i] >> (24 - 8 * j));
  }
  return digest;
}

std::string sha256Hex(const uint8_t* data, size_t size) {
  CSha256 hash;
  hash.update(data, size);
  return toHex(hash.finish());
}

std::string toHex(const std::array<uint8_t, 32>& digest) {
  // High nibble first, so each byte gives two digits and the text is 64 long.
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(64);
  for (const uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace qov
