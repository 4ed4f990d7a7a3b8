// The damaged archives of tests/data/zip_damage.txt, the table the packager's
// reader is held to as well (ZipReaderTest): the launcher's reader must open
// each one or refuse it with the words the table gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "archive/zip_entry_stream.h"
#include "archive/zip_format.h"
#include "archive/zip_reader.h"
#include "base/little_endian.h"

namespace qov {
namespace {

const std::filesystem::path kData = std::filesystem::path(QOV_SOURCE_DIR) / "tests/data";

std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The position that "ANCHOR" or "ANCHOR+N" names in base.
size_t positionIn(const std::string& base, const std::string& text) {
  // "end+4" splits into anchor "end" and offset 4. Without a '+', the whole text is the anchor and
  // the offset is 0.
  const size_t plus = text.find('+');
  const std::string anchor = text.substr(0, plus);
  const size_t offset = plus == std::string::npos ? 0 : std::stoul(text.substr(plus + 1));
  const auto* bytes = reinterpret_cast<const uint8_t*>(base.data());
  // Anchors are measured in base, not in the edited bytes, so an earlier edit never shifts a later
  // one. "end" is the last kEndRecordSize bytes, the ZIP64 locator lies just before it, and the
  // wide end record lies before that.
  const size_t end = base.size() - zip::kEndRecordSize;
  const size_t central = base.find("PK\x01\x02");
  size_t at = 0;
  // "extra" skips the first central header's fixed part and its name, whose length is the 16-bit
  // little-endian field at offset 28.
  if (anchor == "end") at = end;
  else if (anchor == "locator") at = end - zip::kZip64LocatorSize;
  else if (anchor == "wide") at = end - zip::kZip64LocatorSize - zip::kZip64EndRecordSize;
  else if (anchor == "central") at = central;
  else if (anchor == "extra") at = central + zip::kCentralHeaderSize + readU16(bytes + central + 28);
  else if (anchor != "start") ADD_FAILURE() << "unknown anchor " << anchor;
  return at + offset;
}

// base with the table's edits made.
std::string damaged(const std::string& base, const std::string& edits) {
  std::string bytes = base;
  // Edits are whitespace-separated POSITION=VALUE pairs, and "-" stands for none.
  std::istringstream list(edits == "-" ? "" : edits);
  for (std::string edit; list >> edit;) {
    const size_t equals = edit.find('=');
    const size_t at = positionIn(base, edit.substr(0, equals));
    const std::string value = edit.substr(equals + 1);
    std::string written;
    // "@ANCHOR" writes that position as 8 little-endian bytes. Anything else is hex pairs, so
    // "504B" writes 0x50 0x4B, and an odd last digit is dropped.
    if (value[0] == '@') {
      for (uint64_t position = positionIn(base, value.substr(1)), i = 0; i < 8; ++i) {
        written.push_back(char(position >> (8 * i)));
      }
    } else {
      for (size_t i = 0; i + 1 < value.size(); i += 2) written.push_back(char(std::stoi(value.substr(i, 2), nullptr, 16)));
    }
    // An edit past the end grows the file, filling any gap with zero bytes.
    if (bytes.size() < at + written.size()) bytes.resize(at + written.size());
    bytes.replace(at, written.size(), written);
  }
  return bytes;
}

// "opens" when the archive opens and its one entry reads whole, else why not.
std::string verdictOn(const std::string& bytes) {
  // "opens" needs exactly one entry, read to its end, and a close that does not throw. Otherwise
  // the CZipError's message is the verdict.
  try {
    CZipReader reader;
    reader.openMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (reader.entryCount() != 1) return "opens with " + std::to_string(reader.entryCount()) + " entries";
    CZipEntryStream stream(reader, 0);
    uint8_t piece[64];
    while (stream.read(piece, sizeof piece) > 0) {
    }
    stream.close();
    return "opens";
  } catch (const CZipError& e) {
    return e.what();
  }
}

TEST(ZipDamage, TheLauncherJudgesEachCaseOfTheSharedTable) {
  std::ifstream table(kData / "zip_damage.txt");
  ASSERT_TRUE(table) << "no " << (kData / "zip_damage.txt");
  // Fields are name | base file | edits | expected, split on " | ". A base of "none" means no
  // bytes at all.
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    for (size_t from = 0;;) {
      const size_t bar = line.find(" | ", from);
      fields.push_back(line.substr(from, bar - from));
      if (bar == std::string::npos) break;
      from = bar + 3;
    }
    ASSERT_EQ(fields.size(), 4u) << line;
    const std::string base = fields[1] == "none" ? "" : fileBytes(kData / "zip" / fields[1]);
    const std::string verdict = verdictOn(damaged(base, fields[2]));
    if (fields[3] == "opens") {
      EXPECT_EQ(verdict, "opens") << fields[0];
    } else {
      // Any other expectation only has to occur somewhere in the error message.
      EXPECT_NE(verdict.find(fields[3]), std::string::npos) << fields[0] << ": " << verdict;
    }
  }
}

}  // namespace
}  // namespace qov
