/*
 * Tests how names are ranked and the index built over an open CZipReader's entries. compareNames
 * ranks names by length first, then by signed bytes, with '/' and '\' counted as one.
 * CEntryIndex::build sorts the reader's names that way, and findFirst gives the first sorted
 * position holding a name, or -1. Indexed builds an archive with ZipBuilder, opens it in memory
 * and indexes it for an archive number and a release. Further cases cover nested archives,
 * multi-release entries and merging several indexes.
 */
#include "archive/entry_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/zip_builder.h"

namespace qov {
namespace {

// compareNames may return any magnitude, so only the sign is compared: sign(-37) is -1.
int sign(int v) { return (v > 0) - (v < 0); }

int compare(const std::string& a, const std::string& b) {
  return sign(compareNames(a.data(), int32_t(a.size()), b.data(), int32_t(b.size())));
}

TEST(EntryIndex, OrdersByLengthThenBySignedBytes) {
  struct Case {
    std::string a, b;
    int order;
  };
  // Traces: "zz" comes before "aaa" because 2 < 3. The byte 0xE4 is -28 when signed, so it sorts
  // below 'a' (97). "Main.class" follows "Main.clasS" since 's' (0x73) is above 'S' (0x53).
  const Case cases[] = {
      {"zz", "aaa", -1},          // shorter first, whatever the bytes
      {"abc", "abd", -1},
      {"a/b", "a\\b", 0},         // the two separators rank as one
      {"a/c", "a\\b", 1},
      {"a/b", "a]b", -1},         // '/' ranks as '\' (0x5C), before ']'
      {"A", "a", -1},             // case matters
      {"\xE4", "a", -1},          // bytes above 0x7F count as negative
      {"com/example/Main.class", "com/example/Main.clasS", 1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.order) << c.a << " / " << c.b;
    // Each pair is also checked the other way round, where the order must flip.
    EXPECT_EQ(compare(c.b, c.a), -c.order) << c.b << " / " << c.a;
  }
}

// An index over an archive holding these names (and contents), in this order.
struct Indexed {
  Indexed(const std::vector<std::string>& names, int32_t archive = 0, int32_t release = 0) {
    test::ZipBuilder zip;
    for (const std::string& name : names) zip.add(name, name, 0);
    bytes = zip.build();
    // bytes is declared before reader, so the buffer the reader is opened over outlives it.
    reader.openMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    index.build(reader, archive, release);
  }
  std::vector<std::string> sorted() const {
    std::vector<std::string> names;
    for (int32_t p = 0; p < index.count(); ++p) names.emplace_back(index.at(p).name, size_t(index.at(p).length));
    return names;
  }
  int32_t entryOf(const std::string& name) const {
    const int32_t position = index.findFirst(name.data(), int32_t(name.size()));
    return position < 0 ? -1 : index.at(position).entry;
  }
  std::string bytes;
  CZipReader reader;
  CEntryIndex index;
};

TEST(EntryIndex, SortsTheReadersNamesAndFindsThemBack) {
  // Entries are numbered in this order: Util 0, b.txt 1, the 0xE4 name 2, a.txt 3, Main 4,
  // META-INF/ 5. Sorted, the three five-byte names come first, the negative 0xE4 byte leading,
  // then the nine-byte directory, then the two sixteen-byte classes.
  const Indexed indexed({"com/b/Util.class", "b.txt", "\xE4.txt", "a.txt", "com/a/Main.class", "META-INF/"});
  EXPECT_EQ(indexed.sorted(), (std::vector<std::string>{"\xE4.txt", "a.txt", "b.txt", "META-INF/",
                                                        "com/a/Main.class", "com/b/Util.class"}));
  struct Case {
    std::string query;
    int32_t entry;
  };
  // A directory is found only with its trailing slash, and an absent or empty name gives -1.
  const Case cases[] = {
      {"com/a/Main.class", 4}, {"com/a/main.class", -1}, {"a.txt", 3}, {"\xE4.txt", 2},
      {"c.txt", -1},           {"", -1},                 {"META-INF/", 5}, {"META-INF", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(indexed.entryOf(c.query), c.entry) << c.query;
}

TEST(EntryIndex, ListsNestedArchivesInIndexOrder) {
  // Only x.zip, app.JAR, lib.Zip and the two libs jars are listed, so the suffix may be in any
  // case. The bare ".jar", the directory and names that merely contain the suffix are left out.
  // The list is in index order, so the five-byte x.zip comes first and the ten-byte libs names
  // last.
  const Indexed indexed({"libs/b.jar", "app.JAR", ".jar", "x.zip", "lib.Zip", "dir.jar/", "notes.jar.txt", "a.jarx",
                         "libs/a.jar"});
  const CIntArray positions = indexed.index.nestedArchives();
  std::vector<std::string> names;
  for (const int32_t position : positions) {
    names.emplace_back(indexed.index.at(position).name, size_t(indexed.index.at(position).length));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"x.zip", "app.JAR", "lib.Zip", "libs/a.jar", "libs/b.jar"}));
}

// A multi-release jar's versioned entries stand in for their names, the
// highest version the release allows first; the entries stay as they are too.
TEST(EntryIndex, VersionedEntriesStandInForTheirNames) {
  const std::vector<std::string> names = {
      "a/A.class",  "META-INF/versions/9/a/A.class", "META-INF/versions/11/a/A.class",
      "META-INF/versions/21/a/A.class", "META-INF/versions/11/only/New.class", "META-INF/versions/09/a/A.class",
      "META-INF/versions/x/a/A.class", "META-INF/versions/8/a/A.class", "META-INF/versions/11/"};
  struct Case {
    int32_t release;
    std::string name;
    int32_t entry;  // the first that the name finds
  };
  // Release 17 finds version 11, the highest not above it. Release 8 still finds the plain entry.
  // A name present only under version 11 is absent below release 11, and the versioned name itself
  // still finds its own entry.
  const Case cases[] = {
      {0, "a/A.class", 0},    {8, "a/A.class", 0},  {9, "a/A.class", 1},  {17, "a/A.class", 2},
      {21, "a/A.class", 3},   {11, "only/New.class", 4}, {10, "only/New.class", -1},
      {17, "META-INF/versions/11/a/A.class", 2}, {17, "", -1},
  };
  for (const Case& c : cases) {
    const Indexed indexed(names, 0, c.release);
    EXPECT_EQ(indexed.entryOf(c.name), c.entry) << "release " << c.release << ": " << c.name;
  }
  // holdsVersionedEntries turns on a name under META-INF/versions/, not on the release, which is 0
  // here.
  const Indexed plain({"a/A.class", "META-INF/versions/9/b.txt"});
  EXPECT_TRUE(plain.index.holdsVersionedEntries());
  EXPECT_FALSE(Indexed({"a/A.class", "META-INF/MANIFEST.MF"}).index.holdsVersionedEntries());
}

TEST(EntryIndex, MergedIndexListsEqualNamesByArchive) {
  const Indexed first({"shared", "one"}, 0);
  const Indexed second({"two", "shared"}, 1);
  const Indexed third({"shared"}, 2);
  const CEntryIndex* parts[] = {&first.index, &second.index, &third.index};
  CEntryIndex merged;
  merged.merge(parts, 3);
  // There are 2 + 2 + 1 entries, because a name shared between parts is kept once per archive.
  ASSERT_EQ(merged.count(), 5);

  const int32_t shared = merged.findFirst("shared", 6);
  ASSERT_GE(shared, 0);
  for (int32_t archive = 0; archive < 3; ++archive) {
    EXPECT_EQ(merged.at(shared + archive).archive, archive);
    EXPECT_EQ(std::string(merged.at(shared + archive).name, 6), "shared");
  }
  // Entry numbers stay those of each part, and the second archive lists "shared" as its entry 1.
  EXPECT_EQ(merged.at(shared + 1).entry, 1);
  EXPECT_EQ(merged.at(merged.findFirst("two", 3)).archive, 1);
  EXPECT_EQ(merged.findFirst("three", 5), -1);
}

}  // namespace
}  // namespace qov
