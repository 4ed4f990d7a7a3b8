#include "archive/entry_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/zip_builder.h"

namespace qov {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

int compare(const std::string& a, const std::string& b) {
  return sign(compareNames(a.data(), int32_t(a.size()), b.data(), int32_t(b.size())));
}

TEST(EntryIndex, OrdersByLengthThenBySignedBytes) {
  struct Case {
    std::string a, b;
    int order;
  };
  const Case cases[] = {
      {"zz", "aaa", -1},          // shorter first, whatever the bytes
      {"abc", "abd", -1},
      {"a/b", "a\\b", 0},         // the two separators are one
      {"a/c", "a\\b", 1},
      {"A", "a", -1},             // case matters
      {"\xE4", "a", -1},          // bytes above 0x7F count as negative
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(compare(c.b, c.a), -c.order) << c.b << " / " << c.a;
  }
}

// An index over an archive holding these names, in this order.
struct Indexed {
  explicit Indexed(const std::vector<std::string>& names) {
    test::ZipBuilder zip;
    for (const std::string& name : names) zip.add(name, "", 0);
    bytes = zip.build();
    reader.openMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    index.build(reader);
  }
  std::vector<std::string> sorted() const {
    std::vector<std::string> names;
    for (int32_t p = 0; p < index.count(); ++p) names.emplace_back(index.at(p).name, size_t(index.at(p).length));
    return names;
  }
  std::string bytes;
  CZipReader reader;
  CEntryIndex index;
};

TEST(EntryIndex, SortsTheReadersNamesAndFindsThemBack) {
  const Indexed indexed({"com/b/Util.class", "b.txt", "\xE4.txt", "a.txt", "com/a/Main.class", "META-INF/"});
  EXPECT_EQ(indexed.sorted(), (std::vector<std::string>{"\xE4.txt", "a.txt", "b.txt", "META-INF\\",
                                                        "com\\a\\Main.class", "com\\b\\Util.class"}));
  struct Case {
    std::string query;
    int32_t entryIndex;
  };
  const Case cases[] = {
      {"com/a/Main.class", 4}, {"com\\a\\Main.class", 4}, {"com/a\\Main.class", 4}, {"com/a/main.class", -1},
      {"a.txt", 3},            {"\xE4.txt", 2},           {"c.txt", -1},          {"", -1},
      {"META-INF/", 5},        {"META-INF", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(indexed.index.lookup(c.query.data(), int32_t(c.query.size())), c.entryIndex) << c.query;
  }
}

TEST(EntryIndex, CollectsNestedArchivesInIndexOrder) {
  Indexed indexed({"libs/b.jar", "app.JAR", ".jar", "x.zip", "lib.Zip", "dir.jar/", "notes.jar.txt", "a.jarx",
                   "libs/a.jar"});
  EXPECT_EQ(indexed.index.collectNestedArchives(), 5);
  std::vector<std::string> names;
  for (int32_t i = 0; i < indexed.index.nestedPositions.length(); ++i) {
    const CTextBuffer name = indexed.index.nestedName(i);
    names.emplace_back(name.data(), size_t(name.length()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"x.zip", "app.JAR", "lib.Zip", "libs\\a.jar", "libs\\b.jar"}));
  for (int32_t i = 1; i < indexed.index.nestedPositions.length(); ++i) {
    EXPECT_LT(indexed.index.nestedPositions[i - 1], indexed.index.nestedPositions[i]);
  }
  indexed.index.build(indexed.reader);
  EXPECT_EQ(indexed.index.nestedPositions.length(), 0);
}

TEST(EntryIndex, TreeIndexListsEqualNamesByArchive) {
  const Indexed first({"shared", "one"});
  const Indexed second({"two", "shared"});
  const Indexed third({"shared"});
  const CEntryIndex* parts[] = {&first.index, &second.index, &third.index};
  CEntryIndex tree;
  tree.buildTree(parts, 3);
  ASSERT_EQ(tree.count(), 5);

  const int32_t shared = tree.findFirst("shared", 6, 0);
  ASSERT_GE(shared, 0);
  for (int32_t archive = 0; archive < 3; ++archive) {
    EXPECT_EQ(tree.at(shared + archive).archive, archive);
    EXPECT_EQ(std::string(tree.at(shared + archive).name, 6), "shared");
  }
  EXPECT_EQ(tree.at(shared + 1).entryIndex, 1);
  EXPECT_EQ(tree.findFirst("shared", 6, 2), shared + 2);
  EXPECT_EQ(tree.findFirst("shared", 6, 3), -1);
  EXPECT_EQ(tree.at(tree.findFirst("two", 3, 0)).archive, 1);
  EXPECT_EQ(tree.findFirst("one", 3, 1), -1);
}

}  // namespace
}  // namespace qov
