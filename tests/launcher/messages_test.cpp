// Runs with an English locale (see CMakeLists.txt); the Chinese table and the
// printed line are checked by report_launch_failure.sh.
#include "launcher/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "rc_texts.h"
#include "tests/support/text.h"

namespace qov {
namespace {

using test::text;

// What messages.rc gives for id in English; empty where it gives nothing.
std::string englishText(uint32_t id) {
  for (const test::RcText& entry : test::kRcTexts) {
    if (entry.language == 1033 && entry.id == id) return entry.text;
  }
  return "";
}

TEST(Messages, BlockOneHoldsTheCatalogue) {
  for (uint32_t id = 0; id < 16; ++id) {
    CTextBuffer message("left over");
    EXPECT_TRUE(loadMessage(id, message)) << id;
    EXPECT_EQ(text(message), englishText(id)) << id;
  }
  EXPECT_FALSE(englishText(1).empty());
}

TEST(Messages, IdsBeyondTheBlockAreNotFound) {
  for (uint32_t id : {16u, 17u, 31u, 100u, 0xFFFFFFFFu}) {
    CTextBuffer message("left over");
    EXPECT_FALSE(loadMessage(id, message)) << id;
    EXPECT_EQ(message.length(), 0) << id;
  }
}

// Whatever block the buffer holds, or none, the text comes out whole and
// terminated: never cut at the old capacity, never written past it.
TEST(FormatText, TheTextComesOutWholeWhateverTheBuffer) {
  const int32_t capacities[] = {-1, 0, 8, 512, 600, 1023, 1024, 4096};  // -1: a released buffer with no block
  const size_t lengths[] = {0, 3, 1023, 1024, 1031, 1032, 2047, 5000};
  for (const int32_t capacity : capacities) {
    for (const size_t length : lengths) {
      CTextBuffer out("left over");
      if (capacity < 0) {
        out.release();
      } else {
        out.reserveExactly(capacity);
      }
      const std::string expected = "<" + std::string(length, 'x') + ">";
      formatText(out, "<%s>", std::string(length, 'x').c_str());
      EXPECT_EQ(text(out), expected) << capacity << ", " << length;
      EXPECT_EQ(out.data()[out.length()], '\0') << capacity << ", " << length;
    }
  }
  CTextBuffer out;
  formatText(out, "%d.%d", 1, 4);
  EXPECT_EQ(text(out), "1.4");
  formatText(out, "%s", "");
  EXPECT_EQ(text(out), "");
}

}  // namespace
}  // namespace qov
