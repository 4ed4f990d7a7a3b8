#include "base/buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace qov {
namespace {

TEST(Buffer, GrowthRule) {
  struct Case {
    std::vector<int32_t> lengths;  // set one after the other
    int32_t capacity;              // capacity after the last
  };
  const Case cases[] = {
      {{1}, 8},          {{8}, 8},           {{9}, 16},          {{16}, 16},        {{20}, 24},
      {{21}, 32},        {{64}, 72},         {{1, 100}, 104},    {{21, 33, 100}, 128},  // from 8 and from 64
      {{21, 33, 64}, 64}, {{9, 17}, 32},     {{100, 3}, 104},
  };
  for (const Case& c : cases) {
    CIntArray array;
    for (int32_t n : c.lengths) array.setLength(n);
    EXPECT_EQ(array.capacity(), c.capacity) << "after length " << c.lengths.back();
    EXPECT_EQ(array.length(), c.lengths.back());
  }
}

TEST(Buffer, TextRequiresOneElementMoreForTheTerminator) {
  struct Case {
    int32_t appended;
    int32_t capacity;
  };
  for (const Case& c : {Case{0, 8}, Case{7, 8}, Case{8, 16}, Case{19, 24}, Case{20, 32}}) {
    CTerminatedBuffer<char> text;
    text.append(std::string(size_t(c.appended), 'x').c_str(), c.appended);
    EXPECT_EQ(text.capacity(), c.capacity) << c.appended << " bytes";
    EXPECT_EQ(text.data()[c.appended], '\0');
  }
}

TEST(Buffer, EmptyStates) {
  CTerminatedBuffer<char> text;
  EXPECT_EQ(text.length(), 0);
  EXPECT_EQ(text.capacity(), 8);
  ASSERT_NE(text.data(), nullptr);
  EXPECT_EQ(text.data()[0], '\0');

  CByteBuffer bytes;
  EXPECT_EQ(bytes.data(), nullptr);
  EXPECT_EQ(bytes.capacity(), 0);
  CByteBuffer fromNothing(reinterpret_cast<const uint8_t*>("x"), 0);
  EXPECT_EQ(fromNothing.data(), nullptr);
}

TEST(Buffer, ShrinkKeepsCapacityAndMovesTerminator) {
  CTerminatedBuffer<char> text("abcdefghijkl", -1);
  const int32_t capacity = text.capacity();
  text.setLength(3);
  EXPECT_EQ(text.capacity(), capacity);
  EXPECT_STREQ(text.data(), "abc");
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
  buffer.remove(0, 1);
  buffer.remove(2, 10);
  EXPECT_EQ(buffer.seen, (std::vector<int32_t>{4, 6, 5, 2}));
}

TEST(Buffer, InsertGapAndRemove) {
  CTerminatedBuffer<char> text("abef", -1);
  char* gap = text.insertGap(2, 2);
  gap[0] = 'c';
  gap[1] = 'd';
  EXPECT_STREQ(text.data(), "abcdef");

  struct Case {
    int32_t pos, n;
    const char* expected;
  };
  for (const Case& c : {Case{1, 2, "adef"}, Case{4, 5, "abcd"}, Case{6, 1, "abcdef"}, Case{9, 1, "abcdef"},
                        Case{0, 6, ""}, Case{-1, 2, "abcdef"}}) {
    CTerminatedBuffer<char> copy(text);
    copy.remove(c.pos, c.n);
    EXPECT_STREQ(copy.data(), c.expected) << "remove(" << c.pos << ", " << c.n << ")";
  }
}

TEST(Buffer, CopiesAreDeepAndSpansShare) {
  CTerminatedBuffer<char> a("hello", -1);
  CTerminatedBuffer<char> b(a);
  b.data()[0] = 'j';
  EXPECT_STREQ(a.data(), "hello");
  CSpan<char> view(a);
  EXPECT_EQ(view.data(), a.data());
  EXPECT_EQ(view.length(), 5);
  EXPECT_EQ(CSpan<char>(nullptr, -1).length(), 0);
}

TEST(Buffer, ReleaseDetachAndAdopt) {
  CByteBuffer buffer(reinterpret_cast<const uint8_t*>("abc"), 3);
  uint8_t* block = buffer.detach();
  EXPECT_EQ(buffer.data(), nullptr);
  EXPECT_EQ(buffer.capacity(), 0);
  CByteBuffer owner;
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
  text.append(text.data(), text.length());
  EXPECT_STREQ(text.data(), "01234560123456");
}

TEST(Buffer, NegativeLengthIsEmpty) {
  CTerminatedBuffer<char> text("abc", -1);
  text.setLength(-5);
  EXPECT_EQ(text.length(), 0);
  EXPECT_STREQ(text.data(), "");
}

TEST(BufferDeathTest, ImpossibleSizeEndsTheProcessWithADiagnostic) {
  EXPECT_EXIT(
      {
        CIntArray array;
        array.setLength(INT32_MAX);  // more bytes than any 32-bit length can address
      },
      testing::ExitedWithCode(EXIT_FAILURE), "out of memory");
}

}  // namespace
}  // namespace qov
