#include "platform/thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace qov {
namespace {

struct Probe {
  std::thread::id ranOn;
  size_t stackUse;
};

// Fills a frame of stackUse bytes: on a stack smaller than that it crashes.
int useStack(void* argument) {
  auto* probe = static_cast<Probe*>(argument);
  probe->ranOn = std::this_thread::get_id();
  if (probe->stackUse == 0) return 7;
  auto* frame = static_cast<volatile char*>(__builtin_alloca(probe->stackUse));
  std::memset(const_cast<char*>(frame), 1, probe->stackUse);
  return frame[probe->stackUse - 1] + 41;
}

TEST(Thread, RunsTheBodyOnAThreadOfItsOwnAndReturnsItsResult) {
  Probe probe{std::thread::id(), 0};
  int result = 0;
  ASSERT_TRUE(platform::runOnNewThread(0, useStack, &probe, result));
  EXPECT_EQ(result, 7);
  EXPECT_NE(probe.ranOn, std::this_thread::get_id());
}

TEST(Thread, TheStackHoldsWhatWasAskedFor) {
  // Far beyond any system's default for new threads (1 to 8 MiB).
  Probe probe{std::thread::id(), size_t(48) << 20};
  int result = 0;
  ASSERT_TRUE(platform::runOnNewThread(size_t(64) << 20, useStack, &probe, result));
  EXPECT_EQ(result, 42);
}

}  // namespace
}  // namespace qov
