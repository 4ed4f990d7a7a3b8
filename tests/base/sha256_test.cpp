#include "base/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace qov {
namespace {

// Bytes 0, 1, 2, ... (mod 251) of the given length, around the length at
// which the padding needs a block of its own.
std::string counting(size_t length) {
  std::string bytes;
  for (size_t i = 0; i < length; ++i) bytes += char(i % 251);
  return bytes;
}

const uint8_t* bytesOf(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// FIPS 180-4's examples and, for the padding boundary, values from Python's hashlib.
const struct {
  const char* what;
  std::string input;
  const char* digest;
} kVectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"55 bytes", counting(55), "463eb28e72f82e0a96c0a4cc53690c571281131f672aa229e0d45ae59b598b59"},
    {"56 bytes", counting(56), "da2ae4d6b36748f2a318f23e7ab1dfdf45acdc9d049bd80e59de82a60895f562"},
    {"63 bytes", counting(63), "29af2686fd53374a36b0846694cc342177e428d1647515f078784d69cdb9e488"},
    {"64 bytes", counting(64), "fdeab9acf3710362bd2658cdc9a29e8f9c757fcf9811603a8c447cd1d9151108"},
    {"65 bytes", counting(65), "4bfd2c8b6f1eec7a2afeb48b934ee4b2694182027e6d0fc075074f2fabb31781"},
};

TEST(Sha256, DigestsOfTheStandardVectorsWhole) {
  for (const auto& v : kVectors) EXPECT_EQ(sha256Hex(bytesOf(v.input), v.input.size()), v.digest) << v.what;
}

// Pieces that end inside a block, exactly at its end and beyond it, so that
// partial blocks are completed across calls and whole ones pass directly.
TEST(Sha256, DigestsOfTheStandardVectorsFedInUnevenPieces) {
  const size_t pieces[] = {1, 63, 64, 0, 65, 7, 200, 129, 5000};
  for (const auto& v : kVectors) {
    CSha256 hash;
    size_t at = 0;
    for (size_t i = 0; at < v.input.size(); ++i) {
      const size_t size = std::min(pieces[i % std::size(pieces)], v.input.size() - at);
      hash.update(bytesOf(v.input) + at, size);
      at += size;
    }
    EXPECT_EQ(toHex(hash.finish()), v.digest) << v.what;
  }
}

}  // namespace
}  // namespace qov
