#include "archive/archive_end.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/zip_builder.h"

namespace qov {
namespace {

// The headers of a PE image (PE32+ when wide, else PE32) whose security
// directory names tableSize bytes at tableOffset, padded to imageSize.
std::string peImage(size_t imageSize, uint32_t tableOffset, uint32_t tableSize, bool wide = true) {
  std::string image(imageSize, '\0');
  auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&image[at], &value, 4); };
  image[0] = 'M';
  image[1] = 'Z';
  put32(0x3C, 0x80);
  std::memcpy(&image[0x80], "PE\0\0", 4);
  const size_t optional = 0x80 + 24;
  image[optional] = 0x0B;
  image[optional + 1] = wide ? 0x02 : 0x01;
  const size_t countField = wide ? 108 : 92;
  put32(optional + countField, 16);
  put32(optional + countField + 4 + 4 * 8, tableOffset);
  put32(optional + countField + 8 + 4 * 8, tableSize);
  return image;
}

// A signed package: image, archive and comment, padding, then a table of
// tableSize bytes that the security directory names (at its true place
// unless tableAt says otherwise).
std::string signedPackage(const std::string& comment, size_t padding, char padByte, uint32_t tableSize,
                          bool wide = true, int64_t tableAt = -1) {
  const std::string archive = test::endRecord(0, 0, 0, comment);
  const size_t imageSize = 1024;
  const size_t tableOffset = imageSize + archive.size() + padding;
  return peImage(imageSize, uint32_t(tableAt < 0 ? tableOffset : size_t(tableAt)), tableSize, wide) + archive +
         std::string(padding, padByte) + std::string(tableSize, 'T');
}

TEST(ArchiveEnd, TheCommentEndsTheFileOrTheCertificateTable) {
  const std::string config = "mainclass a.Main\r\n";
  const std::string elf = "\x7f" "ELF" + std::string(1020, 'E');
  struct Case {
    const char* what;
    std::string file;
    int64_t record;  // -1: none
    uint32_t table;  // the size passed over
    bool trailing;
  };
  const Case cases[] = {
      {"unsigned ELF image", elf + test::endRecord(0, 0, 0, config), 1024, 0, false},
      {"unsigned PE image", peImage(1024, 0, 0) + test::endRecord(0, 0, 0, config), 1024, 0, false},
      {"signed, table right behind the comment", signedPackage(config, 0, '\0', 4050), 1024, 4050, false},
      {"signed, 7 zero bytes of alignment", signedPackage(config, 7, '\0', 4048), 1024, 4048, false},
      {"signed PE32", signedPackage(config, 3, '\0', 1000, false), 1024, 1000, false},
      {"signed, 8 bytes before the table", signedPackage(config, 8, '\0', 4048), -1, 4048, true},
      {"signed, alignment bytes that are not zero", signedPackage(config, 4, 'x', 4048), -1, 4048, true},
      // A table that does not end the file is no signature of it: the rest is damage.
      {"a table named short of the end", signedPackage(config, 0, '\0', 400, true, 1100), -1, 0, true},
      {"bytes appended to an unsigned image", elf + test::endRecord(0, 0, 0, config) + "tail", -1, 0, true},
      {"bytes appended after signing", signedPackage(config, 0, '\0', 400) + "x", -1, 0, true},
      {"no record", elf, -1, 0, false},
      {"headers cut short", std::string("MZ") + std::string(70, '\xff'), -1, 0, false},
  };
  for (const Case& c : cases) {
    const CArchiveEnd end = findArchiveEnd(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size());
    EXPECT_EQ(end.record, c.record) << c.what;
    EXPECT_EQ(end.certificateTableSize, c.table) << c.what;
    EXPECT_EQ(end.trailingBytes, c.trailing) << c.what;
    if (c.record >= 0) EXPECT_EQ(end.commentLength, config.size()) << c.what;
  }
}

}  // namespace
}  // namespace qov
