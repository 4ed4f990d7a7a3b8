#include "archive/jar_manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace qov {
namespace {

// \r and \n of the table's text as the bytes they stand for.
std::string unescaped(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
      bytes += text[++i] == 'r' ? '\r' : '\n';
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// What java.util.jar makes of a main section (tests/data/manifest_main_class.txt): the attribute's
// value, or nothing where the section lacks it or the runtime refuses the manifest.
TEST(JarManifest, MainAttributeAsJavaUtilJarReadsIt) {
  std::ifstream table(std::filesystem::path(QOV_SOURCE_DIR) / "tests/data/manifest_main_class.txt");
  int cases = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t first = line.find('|');
    const size_t last = line.rfind('|');
    ASSERT_NE(first, last) << line;
    const std::string what = line.substr(0, first);
    const std::string answer = line.substr(last + 1);
    const std::optional<std::string> expected =
        answer == "(absent)" || answer == "(refused)" ? std::nullopt : std::optional<std::string>(answer);
    EXPECT_EQ(mainAttribute(unescaped(line.substr(first + 1, last - first - 1)), "Main-Class"), expected) << what;
    ++cases;
  }
  EXPECT_GT(cases, 10);
}

}  // namespace
}  // namespace qov
