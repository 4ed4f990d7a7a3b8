#include "config/environment_expansion.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/environment.h"

namespace qov {
namespace {

TEST(EnvironmentExpansion, ReplacesDefinedReferencesInOnePass) {
  test::ScopedEnvironment environment;
  environment.set("A", nullptr);
  environment.set("B", "v");
  environment.set("E", "");
  environment.set("R", "%B%");
  environment.set("JAVA_HOME", "C:\\jdk");
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"%JAVA_HOME%\\bin", "C:\\jdk\\bin"},
      {"%A%B%", "%Av"},  // the undefined reference's closing % opens the next one
      {"%A%", "%A%"},
      {"100%", "100%"},
      {"%", "%"},
      {"%%", "%%"},
      {"%B%%B%", "vv"},
      {"x%E%y", "xy"},  // defined as empty
      {"%R%", "%B%"},   // substituted text is not scanned again
      {"%B", "%B"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expandEnvironment(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace qov
