/*
 * Checks that CStringList keeps each added string whole and in the order added, honours a count
 * that cuts a string short, and can be cleared and filled again.
 */
#include "base/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qov {
namespace {

TEST(StringList, EntriesReadBackWholeInOrder) {
  CStringList list;
  std::vector<std::string> added;
  // Each entry is i % 7 copies of one letter followed by i, so i = 9 gives "jj9". 300 entries make
  // the blocks move, so reading back only after every add checks that the early entries survived.
  for (int i = 0; i < 300; ++i) {  // enough for the blocks to move
    added.push_back(std::string(size_t(i % 7), char('a' + i % 26)) + std::to_string(i));
    list.add(added.back().c_str());
  }
  ASSERT_EQ(list.count(), 300);
  for (int32_t i = 0; i < list.count(); ++i) EXPECT_EQ(list.at(i), added[size_t(i)]) << i;
}

TEST(StringList, EmptyEntriesAndCountedAdds) {
  CStringList list;
  list.add("");
  // The count of 2 stores "xy" and gives it its own zero, even though the source goes on.
  list.add("xyz", 2);
  EXPECT_STREQ(list.at(0), "");
  EXPECT_STREQ(list.at(1), "xy");
}

TEST(StringList, ClearEmptiesTheListForReuse) {
  CStringList list;
  list.add("something");
  list.add("more");
  list.clear();
  EXPECT_EQ(list.count(), 0);
  list.add("x");
  ASSERT_EQ(list.count(), 1);
  EXPECT_STREQ(list.at(0), "x");
}

}  // namespace
}  // namespace qov
