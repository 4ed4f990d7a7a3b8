/*
 * Tests the read-only file helpers. CReadOnlyFile opens a regular file and reads at explicit
 * offsets, returning the count read: 0 past the end and -1 for a negative offset. readFileStart
 * returns up to a given number of leading bytes. CFileMapping maps a whole file into memory.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/scratch_directory.h"

namespace qov::platform {
namespace {

TEST(ReadOnlyFile, PositionedReads) {
  test::ScratchDirectory dir;
  const std::string path = dir.write("data.bin", "0123456789");
  CReadOnlyFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  EXPECT_EQ(file.size(), 10);
  char buffer[16] = {};
  EXPECT_EQ(file.readAt(7, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(file.readAt(8, buffer, 16), 2);  // short at the end
  EXPECT_EQ(file.readAt(20, buffer, 4), 0);
  EXPECT_EQ(file.readAt(-1, buffer, 4), -1);
  file.close();
  // A closed file reports a size of -1.
  EXPECT_EQ(file.size(), -1);
}

// Threads reading one open file at offsets of their own never read at
// another's: a read that first moved a shared position would.
TEST(ReadOnlyFile, ConcurrentReadsOfOneFileKeepTheirOffsets) {
  test::ScratchDirectory dir;
  std::string data(1 << 16, '\0');
  // Each 256-byte block holds its own index in every byte, so block 7 is all 7s and a read from
  // the wrong offset shows up.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i / 256);
  const std::string path = dir.write("blocks.bin", data);
  CReadOnlyFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  std::atomic<int> wrong{0};
  const auto reader = [&](int first) {
    char block[256];
    for (int round = 0; round < 2000; ++round) {
      // One thread reads the even blocks and the other the odd ones. For example, round 3 of the
      // odd reader reads block 7, at offset 1792.
      const int index = (first + round * 2) % 256;
      if (file.readAt(int64_t(index) * 256, block, sizeof block) != 256 ||
          block[0] != char(index) || block[255] != char(index)) {
        ++wrong;
      }
    }
  };
  std::thread even(reader, 0);
  std::thread odd(reader, 1);
  even.join();
  odd.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(ReadOnlyFile, ReadsTheStartOfAFile) {
  test::ScratchDirectory dir;
  const std::string path = dir.write("data.txt", "0123456789");
  EXPECT_EQ(readFileStart(path.c_str(), 4), std::optional<std::string>("0123"));
  EXPECT_EQ(readFileStart(path.c_str(), 64), std::optional<std::string>("0123456789"));
  // An empty file reads as an empty string; nullopt is only for a file that cannot be opened.
  EXPECT_EQ(readFileStart(dir.write("empty.txt", "").c_str(), 64), std::optional<std::string>(""));
  EXPECT_EQ(readFileStart(dir.file("missing").c_str(), 64), std::nullopt);
}

TEST(ReadOnlyFile, MissingFilesAndDirectoriesDoNotOpen) {
  test::ScratchDirectory dir;
  CReadOnlyFile file;
  EXPECT_FALSE(file.open(dir.file("missing").c_str()));
  // A folder does not open even though it exists.
  EXPECT_FALSE(file.open(dir.path().string().c_str()));
  EXPECT_FALSE(file.isOpen());
}

TEST(FileMapping, MapsWholeFiles) {
  test::ScratchDirectory dir;
  CFileMapping mapping;
  ASSERT_TRUE(mapping.open(dir.write("data.bin", "abc").c_str()));
  ASSERT_EQ(mapping.size(), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapping.data()), 3), "abc");
  mapping.close();
  EXPECT_FALSE(mapping.isOpen());

  ASSERT_TRUE(mapping.open(dir.write("empty.bin", "").c_str()));
  EXPECT_EQ(mapping.size(), 0u);
  // An empty file maps with size 0 and a null data pointer.
  EXPECT_EQ(mapping.data(), nullptr);

  EXPECT_FALSE(mapping.open(dir.file("missing").c_str()));
}

}  // namespace
}  // namespace qov::platform
