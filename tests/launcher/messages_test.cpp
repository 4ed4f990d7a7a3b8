// Runs with an English locale (see CMakeLists.txt); the Chinese table and the
// printed line are checked by report_launch_failure.sh.
#include "launcher/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/text.h"

namespace qov {
namespace {

using test::text;

TEST(Messages, BlockOneHoldsTheCatalogue) {
  const char* const expected[16] = {
      "",
      "Java Runtime Environment not found.",
      "Java Runtime Environment not valid.",
      "Java Virtual Machine initialize failed.",
      "Java Virtual Machine starts failed.",
      "Can not get the virtual machine version.",
      "Java virtual machine version %d.%d is too low, require %d.%d or higher.",
      "The main startup class could not be found.",
      "The main startup class is not valid, main method missing.",
      "",
      "Error",
      "", "", "", "", "",
  };
  for (uint32_t id = 0; id < 16; ++id) {
    CTextBuffer message("left over");
    EXPECT_TRUE(loadMessage(id, message)) << id;
    EXPECT_EQ(text(message), expected[id]) << id;
  }
}

TEST(Messages, IdsBeyondTheBlockAreNotFound) {
  for (uint32_t id : {16u, 17u, 31u, 100u, 0xFFFFFFFFu}) {
    CTextBuffer message("left over");
    EXPECT_FALSE(loadMessage(id, message)) << id;
    EXPECT_EQ(message.length(), 0) << id;
  }
}

TEST(FormatText, CapacityRuleThenRoomForAnyLength) {
  struct Case {
    int32_t capacity;  // -1: a released buffer with no block at all
    int32_t expected;
  };
  const Case cases[] = {{-1, 1032}, {8, 1032}, {600, 1200}, {512, 1024}, {1023, 2046}, {1024, 1024}, {4096, 4096}};
  for (const Case& c : cases) {
    CTextBuffer out;
    if (c.capacity < 0) {
      out.release();
    } else {
      out.reserveExactly(c.capacity);
    }
    formatText(out, "%d.%d", 1, 4);
    EXPECT_EQ(text(out), "1.4") << c.capacity;
    EXPECT_EQ(out.capacity(), c.expected) << c.capacity;
  }

  const std::string longText(5000, 'x');
  CTextBuffer out;
  formatText(out, "<%s>", longText.c_str());
  EXPECT_EQ(text(out), "<" + longText + ">");
  formatText(out, "%s", "");
  EXPECT_EQ(text(out), "");
  EXPECT_EQ(out.data()[0], '\0');
}

}  // namespace
}  // namespace qov
