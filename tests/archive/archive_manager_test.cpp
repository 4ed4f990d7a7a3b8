/*
 * Exercises CArchiveManager on an executable whose archive holds jars nested three deep. It checks
 * where each name is found and what reading it gives, every match in search order, and that nested
 * archives open only when a lookup reaches them. It also covers concurrent lookups, directory and
 * multi-release matching, archives held in memory, the depth limit, end-first opening and damaged
 * records. The helpers turn a Location into the manager's '!'-joined path or into the entry's
 * bytes, so each case compares strings. Unless a test sets another depth, managers are built with
 * 2, which searches two levels of nested jars.
 */
#include "archive/archive_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/support/text.h"
#include "tests/support/zip_builder.h"

namespace qov {
namespace {

using test::text;
using test::ZipBuilder;

// Read back as level3.jar's bytes. The deepest.txt inside it sits three levels down, beyond what
// depth 2 searches.
std::string level3Jar() {
  ZipBuilder zip;
  zip.add("deepest.txt", "too deep");
  return zip.build();
}

// Stored under the bare name .jar, which the expectations show gets no place among the searched
// archives, so hidden.txt is never found.
std::string hiddenJar() {
  ZipBuilder zip;
  zip.add("hidden.txt", "in a jar named .jar");
  return zip.build();
}

// The archive of a packaged executable, with jars nested three levels deep.
// Names that several archives hold say in their content which one it is.
std::string executableArchive() {
  // Each archive's shared.txt names the archive that holds it, so a case can tell from the content
  // which archive answered.
  ZipBuilder inner;  // app.jar!inner.jar
  inner.add("shared.txt", "from inner");
  inner.add("deep.txt", "second level");
  inner.add("level3.jar", level3Jar());

  ZipBuilder app;
  app.add("com/example/Main.class", "main class");
  app.add("shared.txt", "from app");
  app.add("in-two-jars.txt", "from app");
  app.add("inner.jar", inner.build(), 0);

  ZipBuilder util;
  util.add("config/app.properties", "key=value");
  util.add("shared.txt", "from util");
  util.add("in-two-jars.txt", "from util");

  // Both archive names are 11 characters long, so their order falls to the bytes: libs/aa.jar is
  // searched before libs/ab.jar, even though ab is added first.
  ZipBuilder ab, aa;
  ab.add("same-length.txt", "from ab");
  aa.add("same-length.txt", "from aa");
  ZipBuilder upper;
  upper.add("upper.txt", "from X.JAR");
  ZipBuilder broken;
  broken.add("in-broken.txt", "unreachable");

  ZipBuilder exe;
  exe.add("libs/ab.jar", ab.build());
  exe.add("app.jar", app.build());
  exe.add("com/morvelan/qov/Handler.class", "handler");
  exe.add("shared.txt", "from the executable");
  // The '!' in this entry's own name is taken as a nested-archive separator, so no lookup ever
  // reaches the entry.
  exe.add("odd!name.txt", "never found");
  exe.add("libs/util.jar", util.build(), 0);  // read where it lies
  exe.add("libs/aa.jar", aa.build());
  // Upper-case names still count as jars. LIBS/X.JAR has 10 characters, so it is searched before
  // the 11-character libs/ jars.
  exe.add("LIBS/X.JAR", upper.build());
  // From here the .jar names are empty, not an archive, damaged, bare or a directory. None of them
  // is searched for the names inside it, though they can still be located as entries.
  exe.add("empty.jar", "");
  exe.add("data/empty.txt", "");
  exe.add("notzip.jar", "these bytes are no archive");
  // Flipping one CRC bit makes reading broken.jar fail, so its in-broken.txt is never found.
  exe.add("broken.jar", broken.build()).crc ^= 1;
  exe.add(".jar", hiddenJar());
  exe.add("dir.jar/", "", 0);
  // 3000 bytes in front and a launcher configuration as the comment, the layout of a packaged
  // executable.
  return exe.build(std::string(3000, 'M'), "mainclass com.example.Main\r\n");
}

using Location = CArchiveManager::Location;
using Match = CArchiveManager::Match;

// A view over the string's bytes with an int32 length, the form that locate takes.
CSpan<char> span(const std::string& name) { return CSpan<char>(name.data(), int32_t(name.size())); }

// What locate and read give for a name: the bytes, or "(none)".
std::string readEntry(CArchiveManager& manager, const std::string& name, Match match = Match::Exact) {
  Location where;
  if (!manager.locate(span(name), match, where)) return "(none)";
  // size gives the entry's uncompressed length, so the buffer is sized before read fills it.
  std::string bytes(manager.size(where), '\0');
  std::string failure;
  // "(unreadable)" keeps an entry that is found but fails to read apart from a name that is not
  // found at all.
  return manager.read(where, reinterpret_cast<uint8_t*>(bytes.data()), failure) ? bytes : "(unreadable)";
}

// Opens the archive at path for its entries; false when it holds none.
bool openArchive(CArchiveManager& manager, const std::string& path) {
  std::string failure;
  // Scope::Entries reads the central directory during open, unlike Scope::EndOnly.
  return manager.open(path.c_str(), CZipReader::Scope::Entries, failure);
}

bool openBlock(CArchiveManager& manager, uint8_t* block, int32_t size) {
  std::string failure;
  return manager.openMemory(block, size, failure);
}

// The path of the first match, or "(none)".
std::string findPath(CArchiveManager& manager, const std::string& name, Match match = Match::Exact) {
  Location where;
  // pathOf joins the archive names and the entry name with '!'.
  return manager.locate(span(name), match, where) ? text(manager.pathOf(where)) : "(none)";
}

std::vector<std::string> findAll(CArchiveManager& manager, const std::string& name, Match match = Match::Exact) {
  std::vector<Location> found;
  // locateAll appends every match in search order. locate gives the first of them, as
  // ResourcesAlsoFindDirectories checks.
  manager.locateAll(span(name), match, found);
  std::vector<std::string> paths;
  for (const Location& where : found) paths.push_back(text(manager.pathOf(where)));
  return paths;
}

class ArchiveManagerTest : public ::testing::Test {
protected:
  // Each test gets a fresh scratch file and a manager opened on it.
  void SetUp() override { openArchive(manager, dir.write("app.exe", executableArchive())); }

  test::ScratchDirectory dir;
  CArchiveManager manager{2};
};

TEST_F(ArchiveManagerTest, FindsEachNameWhereTheSearchOrderPutsIt) {
  struct Case {
    std::string name;
    std::string path;     // found path, "(none)" when not found
    std::string content;  // what reading it gives
  };
  // Backslashes match '/', and case must match exactly. A name after '!' is sought in that archive
  // and in the ones it nests, so app.jar!deep.txt ends in app.jar!inner.jar!deep.txt, while
  // libs/util.jar!deep.txt finds nothing.
  const Case cases[] = {
      // the executable's own archive first
      {"shared.txt", "shared.txt", "from the executable"},
      {"com/morvelan/qov/Handler.class", "com/morvelan/qov/Handler.class", "handler"},
      {"com\\morvelan\\qov\\Handler.class", "com/morvelan/qov/Handler.class", "handler"},
      {"com/morvelan/qov/handler.class", "(none)", "(none)"},
      // then the nested jars, shorter names first, equal lengths by bytes
      {"com\\example\\Main.class", "app.jar!com/example/Main.class", "main class"},
      {"in-two-jars.txt", "app.jar!in-two-jars.txt", "from app"},
      {"same-length.txt", "libs/aa.jar!same-length.txt", "from aa"},
      {"config/app.properties", "libs/util.jar!config/app.properties", "key=value"},
      {"upper.txt", "LIBS/X.JAR!upper.txt", "from X.JAR"},
      // two levels down is searched, the third is not
      {"deep.txt", "app.jar!inner.jar!deep.txt", "second level"},
      {"deepest.txt", "(none)", "(none)"},
      {"app.jar!inner.jar!level3.jar", "app.jar!inner.jar!level3.jar", level3Jar()},
      {"app.jar!inner.jar!level3.jar!deepest.txt", "(none)", "(none)"},
      // "!" names the nested archive to look in
      {"app.jar!shared.txt", "app.jar!shared.txt", "from app"},
      {"libs/util.jar!shared.txt", "libs/util.jar!shared.txt", "from util"},
      {"app.jar!inner.jar!shared.txt", "app.jar!inner.jar!shared.txt", "from inner"},
      {"app.jar!deep.txt", "app.jar!inner.jar!deep.txt", "second level"},
      {"libs/util.jar!deep.txt", "(none)", "(none)"},
      {"app.jar!", "(none)", "(none)"},
      {"odd!name.txt", "(none)", "(none)"},
      {"!shared.txt", "(none)", "(none)"},
      {"App.jar!shared.txt", "(none)", "(none)"},
      // empty entries and archives that are no archives
      {"data/empty.txt", "data/empty.txt", ""},
      {"empty.jar", "empty.jar", ""},
      {"empty.jar!x", "(none)", "(none)"},
      {"notzip.jar", "notzip.jar", "these bytes are no archive"},
      {"in-broken.txt", "(none)", "(none)"},
      {"broken.jar", "broken.jar", "(unreadable)"},
      {".jar", ".jar", hiddenJar()},
      {"hidden.txt", "(none)", "(none)"},
      {"", "(none)", "(none)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findPath(manager, c.name), c.path) << c.name;
    EXPECT_EQ(readEntry(manager, c.name), c.content) << c.name;
  }
}

TEST_F(ArchiveManagerTest, LocateAllReportsEveryMatchInSearchOrder) {
  struct Case {
    std::string name;
    std::vector<std::string> paths;
  };
  // A nested archive's own jars follow it in the order, so app.jar!inner.jar!shared.txt comes
  // before libs/util.jar!shared.txt.
  const Case cases[] = {
      {"shared.txt", {"shared.txt", "app.jar!shared.txt", "app.jar!inner.jar!shared.txt", "libs/util.jar!shared.txt"}},
      {"same-length.txt", {"libs/aa.jar!same-length.txt", "libs/ab.jar!same-length.txt"}},
      {"app.jar!shared.txt", {"app.jar!shared.txt", "app.jar!inner.jar!shared.txt"}},
      {"nowhere.txt", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findAll(manager, c.name), c.paths) << c.name;
}

TEST_F(ArchiveManagerTest, ServesSeveralThreadsAtOnce) {
  const std::vector<std::pair<std::string, std::string>> wanted = {
      {"shared.txt", "from the executable"}, {"deep.txt", "second level"}, {"config/app.properties", "key=value"},
      {"app.jar!shared.txt", "from app"},    {"missing", "(none)"},
  };
  // One counter per thread, so no two threads write the same element.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      // Each round covers the five names: hits in the executable, in nested jars and through '!',
      // plus one miss.
      for (int round = 0; round < 200; ++round) {
        for (const auto& [name, content] : wanted) {
          if (readEntry(manager, name) != content) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// A lookup opens nested archives only as far as the search order takes it:
// a name found early leaves the rest closed; a miss opens everything.
TEST_F(ArchiveManagerTest, OpensNestedArchivesWhenTheSearchReachesThem) {
  struct Step {
    std::string name;
    int32_t opened;  // archives open afterwards
  };
  // The order: the executable's archive, app.jar and its inner.jar,
  // LIBS/X.JAR, libs/aa.jar, libs/ab.jar, libs/util.jar (empty, damaged
  // and non-archives get no place).
  const Step steps[] = {
      {"shared.txt", 1}, {"com/example/Main.class", 2}, {"in-two-jars.txt", 2}, {"upper.txt", 4},
      {"app.jar!deep.txt", 4}, {"config/app.properties", 7}, {"nowhere", 7},
  };
  // Opening counts only the executable's own archive.
  EXPECT_EQ(manager.openedCount(), 1);
  // Traced: shared.txt is in the executable (1). Main.class opens app.jar (2), and in-two-jars.txt
  // is already in it (2). upper.txt misses app.jar, so inner.jar opens before LIBS/X.JAR (4).
  // app.jar!deep.txt finds inner.jar already open (4). config/app.properties opens libs/aa.jar,
  // libs/ab.jar and libs/util.jar (7). A miss then has nothing left to open.
  for (const Step& step : steps) {
    findPath(manager, step.name);
    EXPECT_EQ(manager.openedCount(), step.opened) << step.name;
  }
}

// Threads that make their first lookups at once open each archive once and
// get the answers one thread gets, damaged archives included.
TEST(ArchiveManager, ConcurrentFirstLookupsAgree) {
  test::ScratchDirectory dir;
  const std::string path = dir.write("app.exe", executableArchive());
  // The names mix hits at each level, misses, and the name inside the damaged broken.jar.
  const std::vector<std::string> names = {"config/app.properties", "in-broken.txt", "deep.txt", "upper.txt",
                                          "nowhere", "app.jar!shared.txt", "same-length.txt", "shared.txt"};
  // A manager used by a single thread supplies the expected answers.
  CArchiveManager alone(2);
  openArchive(alone, path);
  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back(findPath(alone, name) + " " + readEntry(alone, name));
  for (int round = 0; round < 20; ++round) {
    // A fresh manager each round, so the threads' first lookups race again to open the same
    // archives.
    CArchiveManager manager(2);
    openArchive(manager, path);
    std::vector<std::vector<std::string>> answers(6);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < answers.size(); ++t) {
      threads.emplace_back([&, t] {
        for (size_t i = 0; i < names.size(); ++i) {
          // Each thread starts at a different name, so the threads ask for different names at the
          // same moment.
          const std::string& name = names[(i + t) % names.size()];
          answers[t].push_back(findPath(manager, name) + " " + readEntry(manager, name));
        }
      });
    }
    for (std::thread& t : threads) t.join();
    for (size_t t = 0; t < answers.size(); ++t) {
      for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(answers[t][i], expected[(i + t) % names.size()]);
    }
    // Equal counts show that the racing lookups opened no more archives than the single-threaded
    // run did.
    EXPECT_EQ(manager.openedCount(), alone.openedCount());
  }
}

// Resources find directory entries as a jar on the class path does: the name
// itself, else the name with '/' added, in the first archive that has either.
TEST(ArchiveManager, ResourcesAlsoFindDirectories) {
  // files has no directory entries, while folders stores static/ and both/ as directories.
  ZipBuilder files, folders;
  files.add("static/index.html", "no directory entries here");
  files.add("both", "the file");
  folders.add("static/", "", 0);
  folders.add("static/index.html", "index");
  folders.add("both/", "", 0);
  ZipBuilder exe;
  exe.add("libs/a.jar", files.build());
  exe.add("libs/b.jar", folders.build());
  test::ScratchDirectory dir;
  CArchiveManager manager(2);
  openArchive(manager, dir.write("app.exe", exe.build()));
  struct Case {
    std::string name;
    Match match;
    std::vector<std::string> paths;
  };
  // static matches no entry exactly, and OrDirectory adds static/ as a second try. For both,
  // a.jar's file comes first and b.jar's directory second, because each archive is tried with the
  // name and then with the name plus '/'.
  const Case cases[] = {
      {"static", Match::Exact, {}},
      {"static", Match::OrDirectory, {"libs/b.jar!static/"}},
      {"static/", Match::Exact, {"libs/b.jar!static/"}},
      {"both", Match::OrDirectory, {"libs/a.jar!both", "libs/b.jar!both/"}},
      {"static/index.html", Match::OrDirectory, {"libs/a.jar!static/index.html", "libs/b.jar!static/index.html"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findAll(manager, c.name, c.match), c.paths) << c.name;
    // locate gives the first of locateAll's matches.
    EXPECT_EQ(findPath(manager, c.name, c.match), c.paths.empty() ? "(none)" : c.paths.front()) << c.name;
  }
}

// A jar whose manifest says Multi-Release serves META-INF/versions/K/name for
// name, K the highest the release allows; other jars serve what they store.
TEST(ArchiveManager, MultiReleaseJarsServeTheirVersions) {
  auto jar = [](bool multiRelease) {
    ZipBuilder zip;
    // The attribute is written as multi-release: TRUE after another header, and mr.jar still
    // serves versions, so neither the name nor the value depends on case.
    zip.add("META-INF/MANIFEST.MF", std::string("Manifest-Version: 1.0\r\n") +
                                        (multiRelease ? "Created-By: test\r\nmulti-release: TRUE\r\n" : "") + "\r\n");
    zip.add("a/A.class", "base");
    zip.add("META-INF/versions/9/a/A.class", "nine");
    zip.add("META-INF/versions/11/a/A.class", "eleven");
    return zip.build();
  };
  ZipBuilder exe;
  exe.add("libs/mr.jar", jar(true));
  exe.add("libs/plain.jar", jar(false));
  test::ScratchDirectory dir;
  const std::string path = dir.write("app.exe", exe.build());
  struct Case {
    int32_t release;
    std::string name, path, content;
  };
  // With versions 9 and 11 stored, release 0 or 8 gets the base, 10 gets 9, and 17 gets 11. The
  // path stays the base name, and plain.jar, whose manifest lacks the attribute, serves the base.
  const Case cases[] = {
      {0, "a/A.class", "libs/mr.jar!a/A.class", "base"},
      {8, "a/A.class", "libs/mr.jar!a/A.class", "base"},
      {10, "a/A.class", "libs/mr.jar!a/A.class", "nine"},
      {17, "a/A.class", "libs/mr.jar!a/A.class", "eleven"},
      {17, "libs/mr.jar!a/A.class", "libs/mr.jar!a/A.class", "eleven"},
      {17, "libs/plain.jar!a/A.class", "libs/plain.jar!a/A.class", "base"},
      {17, "META-INF/versions/9/a/A.class", "libs/mr.jar!META-INF/versions/9/a/A.class", "nine"},
  };
  for (const Case& c : cases) {
    CArchiveManager manager(2);
    // The release is set before open.
    manager.setRelease(c.release);
    openArchive(manager, path);
    EXPECT_EQ(findPath(manager, c.name), c.path) << c.release << " " << c.name;
    EXPECT_EQ(readEntry(manager, c.name), c.content) << c.release << " " << c.name;
  }
}

TEST(ArchiveManager, OpensAnArchiveHeldInMemory) {
  const std::string archive = executableArchive();
  // A malloc'd copy that the test never frees, handed to the manager together with its size.
  uint8_t* block = static_cast<uint8_t*>(std::malloc(archive.size()));
  std::memcpy(block, archive.data(), archive.size());
  CArchiveManager manager(2);
  EXPECT_TRUE(openBlock(manager, block, int32_t(archive.size())));
  EXPECT_EQ(findPath(manager, "deep.txt"), "app.jar!inner.jar!deep.txt");
  EXPECT_EQ(readEntry(manager, "upper.txt"), "from X.JAR");
}

TEST(ArchiveManager, DepthLimitsWhichArchivesAreSearched) {
  const std::string archive = executableArchive();
  test::ScratchDirectory dir;
  const std::string path = dir.write("app.exe", archive);
  struct Case {
    int32_t depth;
    std::string name, path;
  };
  // Depth 0 searches only the executable's archive, so even app.jar!shared.txt fails. Depth 1
  // reaches app.jar but not inner.jar, and depth 3 reaches level3.jar.
  const Case cases[] = {
      {0, "shared.txt", "shared.txt"},       {0, "in-two-jars.txt", "(none)"}, {0, "app.jar!shared.txt", "(none)"},
      {1, "in-two-jars.txt", "app.jar!in-two-jars.txt"}, {1, "deep.txt", "(none)"},
      {3, "deepest.txt", "app.jar!inner.jar!level3.jar!deepest.txt"},
  };
  for (const Case& c : cases) {
    CArchiveManager manager(c.depth);
    openArchive(manager, path);
    EXPECT_EQ(findPath(manager, c.name), c.path) << "depth " << c.depth << ": " << c.name;
  }
}

// A launch opens its package for the end first, then reads its entries.
TEST(ArchiveManager, ReadsItsEntriesAfterItsEnd) {
  test::ScratchDirectory dir;
  std::string damaged = executableArchive();
  // The last byte of the last central header's signature is overwritten, so reading the central
  // directory fails.
  damaged[damaged.rfind("PK\x01\x02") + 3] = 9;  // the last central header's signature
  struct Case {
    const char* what;
    std::string archive;
    std::string failure;  // empty when the entries can be read
  };
  const Case cases[] = {
      {"whole", executableArchive(), ""},
      {"a damaged central directory", damaged, "damaged central directory"},
  };
  for (const Case& c : cases) {
    CArchiveManager manager(2);
    std::string failure;
    // EndOnly opens for the end record alone, so there are no entries until readEntries.
    ASSERT_TRUE(manager.open(dir.write("app.exe", c.archive).c_str(), CZipReader::Scope::EndOnly, failure)) << c.what;
    EXPECT_EQ(manager.entryCount(), 0) << c.what;
    EXPECT_EQ(manager.readEntries(failure), c.failure.empty()) << c.what;
    EXPECT_EQ(failure, c.failure) << c.what;
    if (c.failure.empty()) {
      EXPECT_EQ(findPath(manager, "deep.txt"), "app.jar!inner.jar!deep.txt") << c.what;
      EXPECT_EQ(readEntry(manager, "upper.txt"), "from X.JAR") << c.what;
      // Reading the entries a second time succeeds and leaves lookups as they were.
      EXPECT_TRUE(manager.readEntries(failure)) << "read twice";
      EXPECT_EQ(findPath(manager, "deep.txt"), "app.jar!inner.jar!deep.txt") << "read twice";
    } else {
      // After the failure the manager is closed, so it holds no end record.
      EXPECT_EQ(manager.end().record, -1) << c.what << ": closed";
    }
  }
}

TEST(ArchiveManager, FindsNothingWithoutAnArchive) {
  test::ScratchDirectory dir;
  CArchiveManager manager(2);
  auto nothingFound = [&](const char* what) {
    EXPECT_EQ(findPath(manager, "shared.txt"), "(none)") << what;
    EXPECT_EQ(findAll(manager, "shared.txt"), std::vector<std::string>()) << what;
    EXPECT_EQ(readEntry(manager, "shared.txt"), "(none)") << what;
    EXPECT_EQ(findPath(manager, "app.jar!shared.txt"), "(none)") << what;
  };
  // The lookups are checked before any open, after opens that fail, and after close.
  nothingFound("before open");
  openArchive(manager, dir.file("missing.exe"));
  nothingFound("missing file");
  openArchive(manager, dir.write("plain.exe", std::string(5000, 'M')));
  nothingFound("no archive");
  // Ten malloc'd bytes that are never set hold no archive.
  openBlock(manager, static_cast<uint8_t*>(std::malloc(10)), 10);
  nothingFound("block without an archive");
  // A good open after the failed ones finds entries, and close then drops them.
  openArchive(manager, dir.write("app.exe", executableArchive()));
  EXPECT_EQ(findPath(manager, "shared.txt"), "shared.txt");
  manager.close();
  nothingFound("after close");
}

// Damage to the executable's archive: whatever the records say, the answer
// is "not found" for what cannot be read, and the rest still works.
TEST(ArchiveManager, DamagedArchivesGiveNotFound) {
  ZipBuilder nested;
  nested.add("inside.txt", "inside");
  const std::string nestedJar = nested.build();
  // entries[1] is bad.txt and entries[2] is lib.jar. The damage edits their records before build
  // writes them.
  auto archive = [&](auto damage) {
    ZipBuilder zip;
    zip.add("good.txt", "good");
    zip.add("bad.txt", std::string(3000, 'b'));
    zip.add("lib.jar", nestedJar);
    damage(zip);
    return zip.build(std::string(100, 'M'));
  };
  struct Case {
    const char* what;
    std::string archive;
    std::string good, bad, inside;  // reading good.txt, bad.txt and inside.txt
  };
  std::string cut = archive([](ZipBuilder&) {});
  // Ten bytes cut from just before the last 30 leave the central directory unreadable, so nothing
  // at all is found.
  cut.erase(cut.size() - 40, 10);
  // Damage to bad.txt's record leaves good.txt and the nested jar readable, while damage to
  // lib.jar hides inside.txt but leaves bad.txt intact. A lying uncompressed size makes the read
  // fail.
  const Case cases[] = {
      {"truncated central directory", cut, "(none)", "(none)", "(none)"},
      {"offset past the end", archive([](ZipBuilder& z) { z.entries[1].localOffset = 0xFFFFFF; }), "good", "(unreadable)", "inside"},
      {"wrong CRC", archive([](ZipBuilder& z) { z.entries[1].crc ^= 1; }), "good", "(unreadable)", "inside"},
      {"lying size", archive([](ZipBuilder& z) { z.entries[1].uncompressedSize = 2000000; }), "good", "(unreadable)", "inside"},
      {"unknown method", archive([](ZipBuilder& z) { z.entries[1].method = 99; }), "good", "(unreadable)", "inside"},
      {"nested jar with a wrong CRC", archive([](ZipBuilder& z) { z.entries[2].crc ^= 1; }), "good", std::string(3000, 'b'), "(none)"},
      {"nested jar with a lying size", archive([](ZipBuilder& z) { z.entries[2].uncompressedSize += 7; }), "good", std::string(3000, 'b'), "(none)"},
  };
  test::ScratchDirectory dir;
  for (const Case& c : cases) {
    CArchiveManager manager(2);
    openArchive(manager, dir.write("app.exe", c.archive));
    EXPECT_EQ(readEntry(manager, "good.txt"), c.good) << c.what;
    EXPECT_EQ(readEntry(manager, "bad.txt"), c.bad) << c.what;
    EXPECT_EQ(readEntry(manager, "inside.txt"), c.inside) << c.what;
  }
}

}  // namespace
}  // namespace qov
