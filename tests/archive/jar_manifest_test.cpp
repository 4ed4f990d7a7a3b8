#include "archive/jar_manifest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qov {
namespace {

// What java.util.jar makes of a main section: the attribute's value, or
// nothing where it refuses the manifest.
TEST(JarManifest, MainAttributeAsJavaUtilJarReadsIt) {
  struct Case {
    const char* what;
    const char* manifest;
    std::optional<std::string> mainClass;
  };
  const Case cases[] = {
      {"found, any case", "Manifest-Version: 1.0\r\nmain-class: a.B\r\n", "a.B"},
      {"continued", "Main-Class: a.\r\n B\n C\r\n", "a.BC"},
      {"the later of two", "Main-Class: a.First\nX: y\nMain-Class: a.Second\n", "a.Second"},
      {"an empty value", "Main-Class: \n", ""},
      {"absent", "Manifest-Version: 1.0\n", std::nullopt},
      {"only the main section", "X: y\n\nMain-Class: a.B\n", std::nullopt},
      {"no space after the colon", "Main-Class:a.B\n", std::nullopt},
      {"a malformed line elsewhere", "Main-Class: a.B\nno colon here\n", std::nullopt},
      {"an empty name", "Main-Class: a.B\n: value\n", std::nullopt},
      {"a header ending in its colon", "Main-Class: a.B\nX:\n", std::nullopt},
      {"a continuation of nothing", " a.B\nMain-Class: a.C\n", std::nullopt},
      {"the name up to the first colon", "Main-Class: a:B\nMain: Class: x\n", "a:B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mainAttribute(c.manifest, "Main-Class"), c.mainClass) << c.what;
  }
}

}  // namespace
}  // namespace qov
