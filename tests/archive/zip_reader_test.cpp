/*
 * Tests CZipReader on archives that ZipBuilder builds in memory. It covers listing entries,
 * reading them whole with readEntry or in pieces through CZipEntryStream, using stored entries
 * where they lie, and sharing one reader across threads. It also covers refusing damaged archives
 * or entries with a CZipError whose message words are checked. samples() is the fixed set each
 * good archive holds, and sampleArchive writes their central directory backwards, so
 * expectSamples, which wants samples() order, relies on the reader ordering by local header. A
 * reader opens from memory or a file, possibly only up to its end, with entries read afterwards.
 */
#include "archive/zip_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "archive/zip_entry_stream.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/text.h"
#include "tests/support/zip_builder.h"

namespace qov {
namespace {

using namespace std::string_literals;

using test::ZipBuilder;
using test::ZipEntry;

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string nameOf(const CZipReader& reader, int32_t i) {
  return test::text(reader.entryName(i));
}

std::string readWhole(const CZipReader& reader, int32_t i) {
  // The buffer takes the recorded uncompressed size, so readEntry fills exactly that much, and
  // data that disagrees with it throws.
  std::string bytes(reader.uncompressedSize(i), '\0');
  reader.readEntry(i, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// Text that deflates well and is long enough to need several inflate calls.
std::string sampleText(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string(i * 7919 % 1000) + " of the sample\n";
  s.resize(n);
  return s;
}

struct Sample {
  std::string name;      // as stored
  // This differs from name only where a backslash is stored: "back\slash" is listed as
  // "back/slash".
  std::string listed;    // as the reader reports it
  std::string content;
  // 8 is deflate and 0 is stored.
  uint16_t method;
};

const std::vector<Sample>& samples() {
  // Built once, the set holds a large deflated entry, empty entries of both methods and a
  // directory.
  static const std::vector<Sample> all = {
      {"com/example/Main.class", "com/example/Main.class", sampleText(70000), 8},
      {"META-INF/MANIFEST.MF", "META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n", 0},
      {"empty-deflated", "empty-deflated", "", 8},
      {"empty-stored", "empty-stored", "", 0},
      {"dir/", "dir/", "", 0},
      {"back\\slash", "back/slash", "kept", 8},
  };
  return all;
}

// The samples, with the central directory listing them backwards.
std::string sampleArchive(std::string_view leading = {}, std::string_view comment = {}, bool zip64 = false) {
  ZipBuilder zip;
  for (const Sample& s : samples()) zip.add(s.name, s.content, s.method);
  // Reversed, the directory order cannot pass for the local header order that expectSamples relies
  // on.
  zip.reverseDirectory = true;
  zip.zip64 = zip64;
  return zip.build(leading, comment);
}

void expectSamples(const CZipReader& reader, const std::string& what) {
  ASSERT_TRUE(reader.isOpen()) << what;
  ASSERT_EQ(reader.entryCount(), int32_t(samples().size())) << what;
  for (int32_t i = 0; i < reader.entryCount(); ++i) {
    const Sample& s = samples()[size_t(i)];
    EXPECT_EQ(nameOf(reader, i), s.listed) << what;
    EXPECT_EQ(reader.uncompressedSize(i), s.content.size()) << what << ": " << s.name;
    EXPECT_EQ(readWhole(reader, i), s.content) << what << ": " << s.name;
  }
}

TEST(ZipReader, ListsAndReadsEntriesInLocalHeaderOrder) {
  const std::string leading(4096, 'M');  // stands for the launcher's program image
  struct Case {
    const char* what;
    std::string file;
  };
  // Leading bytes shift every offset by 4096. A comment holding the end record's signature must
  // not stop the reader from finding the real end record.
  const Case cases[] = {
      {"plain archive", sampleArchive()},
      {"bytes before the archive", sampleArchive(leading)},
      {"bytes before it and a comment", sampleArchive(leading, "mainclass a.B\r\n")},
      {"a comment holding the signature", sampleArchive(leading, std::string("PK\x05\x06", 4))},
      {"ZIP64", sampleArchive({}, {}, true)},
      {"ZIP64 behind bytes, with a comment", sampleArchive(leading, "mainclass a.B\r\n", true)},
  };
  // Each case is opened three ways: from memory, from a file, and from the same file read first
  // only up to its end.
  test::ScratchDirectory dir;
  for (const Case& c : cases) {
    CZipReader inMemory;
    inMemory.openMemory(bytesOf(c.file), c.file.size());
    expectSamples(inMemory, std::string(c.what) + " in memory");

    CZipReader fromFile;
    fromFile.open(dir.write("app.exe", c.file).c_str());
    expectSamples(fromFile, std::string(c.what) + " from a file");
    // Its end alone: the same directory and comment, no entries.
    CZipReader endOnly;
    endOnly.open(dir.file("app.exe").c_str(), CZipReader::Scope::EndOnly);
    EXPECT_EQ(test::text(endOnly.comment()), test::text(fromFile.comment())) << c.what;
    EXPECT_EQ(test::text(endOnly.directory()), test::text(fromFile.directory())) << c.what;
    EXPECT_EQ(endOnly.entryCount(), 0) << c.what;
    // Its entries read afterwards: as if opened for them.
    endOnly.readEntries();
    expectSamples(endOnly, std::string(c.what) + " read after its end");

    // close leaves the reader closed and empty.
    fromFile.close();
    EXPECT_FALSE(fromFile.isOpen());
    EXPECT_EQ(fromFile.entryCount(), 0);
  }
}

TEST(ZipReader, StreamsEntriesInPieces) {
  const std::string file = sampleArchive();
  CZipReader reader;
  reader.openMemory(bytesOf(file), file.size());
  // The sizes are one byte, an odd size, a page and 1 MiB. The last is larger than any sample, so
  // a single read returns it whole, and read returns 0 at the end, ending the loop.
  for (uint32_t piece : {1u, 7u, 4096u, 1u << 20}) {
    for (int32_t i = 0; i < reader.entryCount(); ++i) {
      CZipEntryStream stream(reader, i);
      std::string got;
      std::vector<uint8_t> buffer(piece);
      while (uint32_t n = stream.read(buffer.data(), piece)) got.append(buffer.begin(), buffer.begin() + n);
      EXPECT_NO_THROW(stream.close());
      EXPECT_EQ(got, samples()[size_t(i)].content) << "pieces of " << piece;
    }
  }
}

TEST(ZipReader, ReadsOneArchiveOnSeveralThreadsAtOnce) {
  const std::string file = sampleArchive();
  CZipReader reader;
  reader.openMemory(bytesOf(file), file.size());
  std::vector<std::thread> threads;
  // Each thread has its own counter, so no two threads write the same element.
  std::vector<int> mismatches(4, 0);
  for (size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        for (int32_t i = 0; i < reader.entryCount(); ++i) {
          if (readWhole(reader, i) != samples()[size_t(i)].content) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(ZipReader, StoredEntriesCanBeUsedWhereTheyLie) {
  const std::string file = sampleArchive();
  CZipReader reader;
  reader.openMemory(bytesOf(file), file.size());
  // Entry 1, the stored manifest, yields a pointer into the caller's buffer itself.
  EXPECT_EQ(reader.bytesInPlace(0), nullptr);  // deflated
  const uint8_t* manifest = reader.bytesInPlace(1);
  ASSERT_NE(manifest, nullptr);
  EXPECT_GE(manifest, bytesOf(file));
  EXPECT_LT(manifest, bytesOf(file) + file.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(manifest), reader.uncompressedSize(1)), samples()[1].content);
}

// Archives that cannot be opened at all.
// Damaged end records, directories and ZIP64 fields: tests/data/zip_damage.txt,
// which both readers are held to (zip_damage_test.cpp). Here what the table
// cannot say: a directory with bytes missing, and files that do not open.
TEST(ZipReader, RefusesWhatIsNoUsableArchive) {
  const std::string good = sampleArchive();
  // 22 bytes is an end record with no comment. For a file of size S, the first S - 32 bytes are
  // kept and then the last 22, which drops the 10 bytes ending the directory.
  const size_t end = good.size() - 22;  // the end record
  const std::string cut = good.substr(0, end - 10) + good.substr(end);
  CZipReader reader;
  try {
    reader.openMemory(bytesOf(cut), cut.size());
    ADD_FAILURE() << "a directory cut short opened";
  } catch (const CZipError& e) {
    EXPECT_NE(std::string(e.what()).find("central directory"), std::string::npos) << e.what();
  }
  // A failed open leaves the reader closed with no entries.
  EXPECT_FALSE(reader.isOpen());
  EXPECT_EQ(reader.entryCount(), 0);
  test::ScratchDirectory dir;
  // Neither a missing file nor a directory opens.
  EXPECT_THROW(reader.open(dir.file("missing.exe").c_str()), CZipError);
  EXPECT_THROW(reader.open(dir.path().string().c_str()), CZipError);
}

// Reads entry i in pieces through a stream of its own, up to the check at the end.
void readInPieces(const CZipReader& reader, int32_t i) {
  CZipEntryStream stream(reader, i);
  uint8_t piece[4096];
  while (stream.read(piece, sizeof piece) > 0) {
  }
  stream.close();
}

// Archives that open, with one entry that cannot be read.
TEST(ZipReader, RefusesEntriesThatCannotBeReadWhole) {
  const std::string text = sampleText(5000);
  struct Case {
    const char* what;
    std::function<void(ZipEntry&)> damage;
    uint16_t method;
    const char* message;
  };
  // The damaged entry holds 5000 bytes of text, and message is a word that its error must contain.
  const Case cases[] = {
      {"wrong CRC, deflated", [](ZipEntry& e) { e.crc ^= 1; }, 8, "CRC"},
      {"wrong CRC, stored", [](ZipEntry& e) { e.crc ^= 1; }, 0, "CRC"},
      {"recorded size too large", [](ZipEntry& e) { e.uncompressedSize += 1; }, 8, "shorter"},
      {"recorded size too small", [](ZipEntry& e) { e.uncompressedSize -= 1; }, 8, "more data"},
      {"stored sizes disagree", [](ZipEntry& e) { e.uncompressedSize -= 1; }, 0, "sizes"},
      {"size no deflate data can give", [](ZipEntry& e) { e.uncompressedSize = 0xFFFFFFF0; }, 8, "sizes"},
      {"compressed size past the data", [](ZipEntry& e) { e.compressedSize += 100000; }, 8, "outside"},
      {"compressed data cut short",
       [](ZipEntry& e) {
         e.data.resize(e.data.size() / 2);
         e.compressedSize = uint32_t(e.data.size());
       },
       8, "damaged"},
      {"damaged compressed data", [](ZipEntry& e) { e.data.replace(0, 4, "\xFF\xFF\xFF\xFF"); }, 8, "damaged"},
      {"local header past the end", [](ZipEntry& e) { e.localOffset = 0x7FFFFFFF; }, 8, "local header"},
      {"local header running into the directory", [](ZipEntry& e) { e.localOffset = 5100; }, 0, "local header"},
      {"no local header there", [](ZipEntry& e) { e.localOffset = 1; }, 8, "local header"},
      {"unknown method", [](ZipEntry& e) { e.method = 12; }, 0, "method 12"},
      {"encrypted", [](ZipEntry& e) { e.flags = 1; }, 8, "encrypted"},
  };
  // The same damage reads the same in the 64-bit extensions.
  for (const bool zip64 : {false, true}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (zip64 ? " (ZIP64)" : "");
      ZipBuilder zip;
      zip.zip64 = zip64;
      zip.add("first", "ok", 0);
      // The damage edits the entry's recorded fields before build writes the archive.
      c.damage(zip.add("damaged", text, c.method));
      zip.add("last", "fine", 8);
      const std::string file = zip.build();
      CZipReader reader;
      reader.openMemory(bytesOf(file), file.size());
      ASSERT_EQ(reader.entryCount(), 3) << what;
      std::map<std::string, int32_t> entries;  // a damaged local offset changes the order
      for (int32_t i = 0; i < 3; ++i) entries[nameOf(reader, i)] = i;
      // Three distinct names means no entry was lost or listed twice.
      ASSERT_EQ(entries.size(), 3u) << what;
      const int32_t damaged = entries["damaged"];
      try {
        readInPieces(reader, damaged);
        ADD_FAILURE() << what << ": read in pieces";
      } catch (const CZipError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << what << ": " << e.what();
      }
      // readWhole allocates the recorded size, so a size such as 0xFFFFFFF0 is only streamed.
      if (reader.uncompressedSize(damaged) < 100000) {
        EXPECT_THROW(readWhole(reader, damaged), CZipError) << what;
      }
      // In place only the CRC goes unchecked: it is checked entry by entry
      // when the archive that lies there is read.
      if (c.method == 0 && std::string(c.message) != "CRC") {
        EXPECT_THROW(reader.bytesInPlace(damaged), CZipError) << what;
      }
      // Damage to one entry leaves its neighbours readable.
      EXPECT_EQ(readWhole(reader, entries["first"]), "ok") << what;
      EXPECT_EQ(readWhole(reader, entries["last"]), "fine") << what;
    }
  }
}

TEST(ZipReader, ListsButDoesNotReadEntriesOf4GiBOrMore) {
  ZipBuilder zip;
  zip.zip64 = true;
  ZipEntry& huge = zip.add("huge", "data", 0);
  // Both sizes record exactly 1 << 32, while the data itself is 4 bytes.
  huge.compressedSize = huge.uncompressedSize = uint64_t(1) << 32;
  zip.add("small", "fine", 8);
  const std::string file = zip.build();
  CZipReader reader;
  reader.openMemory(bytesOf(file), file.size());
  ASSERT_EQ(reader.entryCount(), 2);
  EXPECT_EQ(reader.uncompressedSize(0), uint64_t(1) << 32);
  EXPECT_EQ(reader.facts(0).compressedSize, uint64_t(1) << 32);
  // The entry is listed with its sizes but refused both when streamed and in place, each time with
  // a "4 GiB" message, while the small entry still reads.
  try {
    readInPieces(reader, 0);
    ADD_FAILURE() << "read";
  } catch (const CZipError& e) {
    EXPECT_NE(std::string(e.what()).find("4 GiB"), std::string::npos) << e.what();
  }
  EXPECT_THROW(reader.bytesInPlace(0), CZipError);
  EXPECT_EQ(readWhole(reader, 1), "fine");
}

TEST(ZipReader, ChecksTheCrcOnlyOfACompleteRead) {
  ZipBuilder zip;
  zip.add("wrong", sampleText(3000)).crc ^= 1;
  const std::string file = zip.build();
  CZipReader reader;
  reader.openMemory(bytesOf(file), file.size());
  uint8_t buffer[100];
  {
    // Only 100 of 3000 bytes are read, and close does not throw despite the wrong CRC.
    CZipEntryStream abandoned(reader, 0);
    EXPECT_EQ(abandoned.read(buffer, sizeof buffer), sizeof buffer);
    EXPECT_NO_THROW(abandoned.close());
  }
  CZipEntryStream complete(reader, 0);
  std::vector<uint8_t> all(3000);
  // The entry holds 3000 bytes, so the first read returns them all and the next returns 0. Only
  // then does close find the CRC wrong.
  EXPECT_EQ(complete.read(all.data(), 5000), 3000u);
  EXPECT_EQ(complete.read(all.data(), 5000), 0u);
  EXPECT_THROW(complete.close(), CZipError);
}

}  // namespace
}  // namespace qov
