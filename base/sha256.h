// SHA-256 as FIPS 180-4 defines it, portable and without the system's help:
// the digest that names and verifies what a package unpacks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qov {

// SHA-256 (FIPS 180-4), fed in pieces.
class CSha256 {
public:
  CSha256();
  void update(const uint8_t* data, size_t size);
  // The digest of everything fed; the object is not to be fed again.
  std::array<uint8_t, 32> finish();

private:
  void compress(const uint8_t* block);

  std::array<uint32_t, 8> m_state;
  std::array<uint8_t, 64> m_block;  // the bytes of a block not yet complete
  size_t m_blockLength = 0;
  uint64_t m_totalLength = 0;  // bytes fed
};

// The digest of data as 64 lowercase hexadecimal digits.
std::string sha256Hex(const uint8_t* data, size_t size);
std::string toHex(const std::array<uint8_t, 32>& digest);

}  // namespace qov
