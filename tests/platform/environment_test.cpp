/*
 * Checks that environmentVariable keeps three answers apart: nullopt when the variable is unset,
 * an empty string when it is set empty, and otherwise the value unchanged, separators and spaces
 * included.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include "tests/support/environment.h"

namespace qov::platform {
namespace {

TEST(Environment, UndefinedEmptyAndSetAreThreeAnswers) {
  test::ScopedEnvironment environment;
  environment.set("QOV_TEST_UNDEFINED", nullptr);
  environment.set("QOV_TEST_EMPTY", "");
  environment.set("QOV_TEST_VALUE", "C:\\jdk;x y");
  EXPECT_EQ(environmentVariable("QOV_TEST_UNDEFINED"), std::nullopt);
  EXPECT_EQ(environmentVariable("QOV_TEST_EMPTY"), std::string());
  EXPECT_EQ(environmentVariable("QOV_TEST_VALUE"), std::string("C:\\jdk;x y"));
}

}  // namespace
}  // namespace qov::platform
