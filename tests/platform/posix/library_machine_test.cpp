// The two 64-bit machines Linux launchers are built for: each passes over
// the other's runtime library, which may lie where its own would (a host's
// runtime seen through an emulator's overlay, a copied folder).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/dynamic_library.h"
#include "tests/support/library_headers.h"
#include "tests/support/scratch_directory.h"

namespace qov::platform {
namespace {

TEST(LibraryMachine, EachSixtyFourBitMachinePassesOverTheOthersLibrary) {
  const std::string own = test::headerOfThisArchitecture();
  const uint16_t ownMachine = uint16_t(uint8_t(own.at(18)) | uint8_t(own.at(19)) << 8);
  struct Case {
    uint16_t machine;
    const char* described;
  };
  const Case cases[] = {{62, "ELF 64-bit x86-64"}, {183, "ELF 64-bit AArch64"}};
  ASSERT_TRUE(ownMachine == cases[0].machine || ownMachine == cases[1].machine) << ownMachine;
  test::ScratchDirectory dir;
  for (const Case& c : cases) {
    std::string header = own;
    header[18] = char(c.machine & 0xFF);
    header[19] = char(c.machine >> 8);
    const std::string path = dir.write(c.described, header);
    std::string architecture = "unchanged";
    EXPECT_EQ(builtForAnotherArchitecture(path.c_str(), architecture), c.machine != ownMachine) << c.described;
    EXPECT_EQ(architecture, c.machine != ownMachine ? c.described : "unchanged");
  }
}

}  // namespace
}  // namespace qov::platform
