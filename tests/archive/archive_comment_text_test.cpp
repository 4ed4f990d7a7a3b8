/*
 * Checks that CArchiveCommentText yields the comment of the zip end record that closes a file, and
 * empty text for everything else: no record, a comment that does not reach the end, a file too
 * short, or an unreadable path. Each case is written to a scratch file and read back by its path.
 */
#include "archive/archive_comment_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scratch_directory.h"
#include "tests/support/text.h"
#include "tests/support/zip_builder.h"

namespace qov {
namespace {

// An end record without entries, followed by the comment bytes.
std::string endRecord(const std::string& comment, size_t commentLength) {
  // The explicit length goes into the record's length field and can differ from the comment bytes
  // given, which builds records that overstate their comment.
  return test::endRecord(0, 0, 0, comment, uint32_t(commentLength));
}
std::string endRecord(const std::string& comment) { return test::endRecord(0, 0, 0, comment); }

using test::text;

TEST(ArchiveCommentText, ReadsTheCommentOfTheRecordThatEndsTheFile) {
  const std::string image(5000, 'M');  // stands for the launcher's program image
  const std::string config = "mainclass com.example.Main\r\nminjre 1.6\r\n";
  const std::string c2048(2048, 'c');
  // An empty end record plus 30 bytes puts a record signature inside the outer comment. The
  // expected text is the whole outer comment, not what follows the inner record.
  const std::string inner = endRecord("") + std::string(30, 'x');  // a signature 52 bytes before the end
  struct Case {
    const char* what;
    std::string file;
    std::string expected;
  };
  const Case cases[] = {
      {"configuration", image + endRecord(config), config},
      {"empty comment", image + endRecord(""), ""},
      {"2048 bytes", image + endRecord(c2048), c2048},
      {"2049 bytes leave the record outside the window", image + endRecord(c2048 + "c"), ""},
      // What follows the comment is no configuration: the package is damaged.
      {"appended bytes", image + endRecord("ab", 2) + "tail", ""},
      {"a comment longer than the file", image + endRecord("ab", 3), ""},
      {"a signature inside the comment is text of it", image + endRecord("head" + inner), "head" + inner},
      {"file of exactly one record", endRecord(""), ""},
      {"file shorter than a record", "PK\x05\x06", ""},
      {"no record at all", image, ""},
      {"empty file", "", ""},
  };
  test::ScratchDirectory dir;
  for (const Case& c : cases) {
    // Every case writes under the same name, tool.exe.
    const std::string path = dir.write("tool.exe", c.file);
    EXPECT_EQ(text(CArchiveCommentText(path.c_str())), c.expected) << c.what;
  }
}

TEST(ArchiveCommentText, UnreadableFilesGiveTheEmptyText) {
  test::ScratchDirectory dir;
  EXPECT_EQ(CArchiveCommentText(dir.file("missing.exe").c_str()).length(), 0);
  // A directory path gives a file that cannot be read as one.
  EXPECT_EQ(CArchiveCommentText(dir.path().string().c_str()).length(), 0);
}

TEST(ArchiveCommentText, TheRunningProgramHasNoComment) {
  CArchiveCommentText own;
  EXPECT_EQ(own.length(), 0);
  // data() still points at a terminating zero when there is no comment.
  EXPECT_EQ(own.data()[0], '\0');
}

}  // namespace
}  // namespace qov
