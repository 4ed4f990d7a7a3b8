/*
 * Exercises the growable buffers CIntArray, CTerminatedBuffer and CByteBuffer through their public
 * calls. Each test builds its own buffer, changes its length by setLength, append, insertGap,
 * adopt or release, and reads back the contents, length, capacity or terminator. The properties
 * checked are these: earlier contents survive growth, text keeps a zero after its last byte, an
 * overridden setLength sees every length change, copies are deep while CSpan views share storage,
 * and an impossible size ends the process with a message.
 */
#include "base/buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qov {
namespace {

// However the length moves, up in steps or down and up again, what was
// written before stays and the whole length can be written.
TEST(Buffer, GrowthKeepsTheContents) {
  // Lengths sit on both sides of 8, 16 and 64, and some sequences shrink before they grow again,
  // as in {100, 3, 200} and {0, 1, 0, 1}.
  const std::vector<std::vector<int32_t>> sequences = {
      {1}, {8}, {9}, {16, 17}, {20, 21, 64, 65}, {1, 100}, {21, 33, 100}, {100, 3, 200}, {9, 17, 4096}, {0, 1, 0, 1},
  };
  for (const std::vector<int32_t>& lengths : sequences) {
    CIntArray array;
    int32_t written = 0;  // elements 0 .. written-1 hold their own index
    for (const int32_t n : lengths) {
      array.setLength(n);
      ASSERT_EQ(array.length(), n);
      ASSERT_GE(array.capacity(), n);
      // After a shrink, only the first n elements are still expected. For {100, 3, 200}, written
      // drops from 100 to 3, so after growing to 200 only elements 0..2 are checked and 3..199 are
      // written afresh.
      written = std::min(written, n);
      for (int32_t i = 0; i < written; ++i) ASSERT_EQ(array[i], i) << "after length " << n;
      for (int32_t i = written; i < n; ++i) array[i] = i;
      written = n;
    }
  }
}

TEST(Buffer, TextKeepsItsTerminatorAtEveryLength) {
  for (const int32_t appended : {0, 7, 8, 9, 19, 20, 1000}) {
    CTerminatedBuffer<char> text;
    const std::string bytes(size_t(appended), 'x');
    text.append(bytes.c_str(), appended);
    // std::string(text.data()) stops at the first zero, so equality with bytes also shows that no
    // zero lies inside the appended run.
    EXPECT_EQ(std::string(text.data()), bytes) << appended << " bytes";
    EXPECT_EQ(text.data()[appended], '\0') << appended << " bytes";
  }
}

TEST(Buffer, EmptyStates) {
  CTerminatedBuffer<char> text;
  EXPECT_EQ(text.length(), 0);
  ASSERT_NE(text.data(), nullptr);
  EXPECT_EQ(text.data()[0], '\0');

  CByteBuffer bytes;
  // Unlike the terminated text, a CByteBuffer holds no block until something is written, and a
  // zero count keeps it empty even when the pointer is valid.
  EXPECT_EQ(bytes.data(), nullptr);
  EXPECT_EQ(bytes.capacity(), 0);
  CByteBuffer fromNothing(reinterpret_cast<const uint8_t*>("x"), 0);
  EXPECT_EQ(fromNothing.data(), nullptr);
}

TEST(Buffer, ShrinkMovesTheTerminatorAndKeepsThePrefix) {
  // A length of -1 makes the constructor count up to the zero, here 12 characters.
  CTerminatedBuffer<char> text("abcdefghijkl", -1);
  // The shrink must write a zero at index 3, or data() would still read all twelve characters; the
  // append that follows starts at index 3.
  text.setLength(3);
  EXPECT_STREQ(text.data(), "abc");
  text.append("xyz", 3);
  EXPECT_STREQ(text.data(), "abcxyz");
}

// A derived class sees every change of length through the virtual slot.
TEST(Buffer, EveryLengthChangePassesSetLength) {
  struct Counting : CByteBuffer {
    std::vector<int32_t> seen;
    void setLength(int32_t n) override {
      seen.push_back(n);
      CByteBuffer::setLength(n);
    }
  } buffer;
  const uint8_t bytes[] = {1, 2, 3, 4};
  buffer.append(bytes, 4);
  buffer.insertGap(1, 2);
  buffer.setLength(2);
  // append sets length 4, insertGap(1, 2) adds two to give 6, and the explicit call gives 2; a
  // change of length that bypassed the virtual call would be missing from seen.
  EXPECT_EQ(buffer.seen, (std::vector<int32_t>{4, 6, 2}));
}

TEST(Buffer, InsertGap) {
  CTerminatedBuffer<char> text("abef", -1);
  // insertGap moves "ef" two places right and returns a pointer to the unfilled gap at index 2,
  // which the caller fills.
  char* gap = text.insertGap(2, 2);
  gap[0] = 'c';
  gap[1] = 'd';
  EXPECT_STREQ(text.data(), "abcdef");
}

TEST(Buffer, CopiesAreDeepAndSpansShare) {
  CTerminatedBuffer<char> a("hello", -1);
  CTerminatedBuffer<char> b(a);
  b.data()[0] = 'j';
  EXPECT_STREQ(a.data(), "hello");
  // The span points at a's own storage rather than a copy, and a null pointer with -1 gives length
  // 0 instead of counting from null.
  CSpan<char> view(a);
  EXPECT_EQ(view.data(), a.data());
  EXPECT_EQ(view.length(), 5);
  EXPECT_EQ(CSpan<char>(nullptr, -1).length(), 0);
}

TEST(Buffer, AdoptAndRelease) {
  uint8_t* block = static_cast<uint8_t*>(std::malloc(3));
  std::memcpy(block, "abc", 3);
  CByteBuffer owner;
  // The block comes from malloc, and after adopt the buffer uses it as its storage, with length
  // and capacity both 3.
  owner.adopt(block, 3);
  EXPECT_EQ(owner.length(), 3);
  EXPECT_EQ(owner.capacity(), 3);
  EXPECT_EQ(owner[2], 'c');
  owner.release();
  EXPECT_EQ(owner.data(), nullptr);
  EXPECT_EQ(owner.length(), 0);
}

TEST(Buffer, AppendingOwnDataSurvivesReallocation) {
  CTerminatedBuffer<char> text("0123456", -1);  // capacity 8: the append must grow the block
  // The source lies inside the buffer it is appended to, so its seven bytes must still be readable
  // after the block grows; the result is 14 characters.
  text.append(text.data(), text.length());
  EXPECT_STREQ(text.data(), "01234560123456");
}

TEST(Buffer, NegativeLengthIsEmpty) {
  CTerminatedBuffer<char> text("abc", -1);
  // A negative length is clamped to zero, and the text becomes a terminated empty string.
  text.setLength(-5);
  EXPECT_EQ(text.length(), 0);
  EXPECT_STREQ(text.data(), "");
}

TEST(BufferDeathTest, ImpossibleSizeEndsTheProcessWithADiagnostic) {
  // INT32_MAX ints would take 4 × 2147483647 = 8589934588 bytes. The expected result is an exit
  // with EXIT_FAILURE and "out of memory" on the error output.
  EXPECT_EXIT(
      {
        CIntArray array;
        array.setLength(INT32_MAX);  // more bytes than any 32-bit length can address
      },
      testing::ExitedWithCode(EXIT_FAILURE), "out of memory");
}

}  // namespace
}  // namespace qov
