/*
 * Checks builtForAnotherArchitecture. It returns true and writes the machine's name only for a
 * complete library header of a different architecture. A cut header, a file that is not a library,
 * an empty file and a missing file all return false and leave the name untouched.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/library_headers.h"
#include "tests/support/scratch_directory.h"

namespace qov::platform {
namespace {

TEST(DynamicLibrary, OnlyAReadableHeaderOfAnotherMachineCountsAsAnotherArchitecture) {
  test::ScratchDirectory dir;
  const std::string own = test::headerOfThisArchitecture();
  const std::string other = test::headerOfAnotherArchitecture();
  std::string pointsBeyondTheEnd = other.substr(0, 64);  // a PE signature offset past the file; a cut ELF header
  // A header starting with 'M' is PE and is kept to 64 bytes. Otherwise the ELF header is cut to
  // 19 bytes, which splits the two-byte machine field at offset 18.
  pointsBeyondTheEnd.resize(own[0] == 'M' ? 64 : 19);
  struct Case {
    const char* what;
    std::string bytes;
    bool exists;  // false: no file at all
    bool another;
  };
  const Case cases[] = {
      {"this program's own header", own, true, false},
      {"another machine", other, true, true},
      {"a cut header", pointsBeyondTheEnd, true, false},
      {"no library at all", "not a library\n", true, false},
      {"an empty file", "", true, false},
      {"a missing file", "", false, false},
  };
  for (const Case& c : cases) {
    const std::string path = c.exists ? dir.write(c.what, c.bytes) : dir.file(c.what);
    std::string architecture = "unchanged";
    EXPECT_EQ(builtForAnotherArchitecture(path.c_str(), architecture), c.another) << c.what;
    if (c.another) {
      EXPECT_NE(architecture.find("x86"), std::string::npos) << architecture;  // x86 or x86-64, as written
    } else {
      EXPECT_EQ(architecture, "unchanged") << c.what;
    }
  }
}

}  // namespace
}  // namespace qov::platform
