#include "base/string_list.h"

#include <gtest/gtest.h>

namespace qov {
namespace {

TEST(StringList, PacksEntriesWithTheirOffsets) {
  CStringList list;
  list.add("a");
  list.add("bc");
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.offsets[0], 0);
  EXPECT_EQ(list.offsets[1], 2);
  const uint8_t expected[] = {'a', 0, 'b', 'c', 0};
  ASSERT_EQ(list.pool.length(), 5);
  EXPECT_EQ(0, memcmp(list.pool.data(), expected, 5));
  EXPECT_STREQ(list.at(1), "bc");
}

TEST(StringList, EmptyEntriesAndCountedAdds) {
  CStringList list;
  list.add("");
  list.add("xyz", 2);
  EXPECT_STREQ(list.at(0), "");
  EXPECT_STREQ(list.at(1), "xy");
}

TEST(StringList, ClearKeepsBlocks) {
  CStringList list;
  list.add("something");
  const int32_t poolCapacity = list.pool.capacity();
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.pool.length(), 0);
  EXPECT_EQ(list.pool.capacity(), poolCapacity);
  list.add("x");
  EXPECT_STREQ(list.at(0), "x");
}

}  // namespace
}  // namespace qov
