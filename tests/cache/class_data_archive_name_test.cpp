/*
 * Tests classDataArchiveName, which turns a ClassDataIdentity into a name in two parts. The owner
 * part moves with the package and runtime paths, and the state part moves with everything else in
 * the identity. The file also tests classifyArchiveName, which sorts file names in the cache
 * against one archive name. Each case of the first test changes one field of a fresh
 * sampleIdentity and checks which part moved.
 */
#include "cache/class_data_archive_name.h"

#include <gtest/gtest.h>

#include <functional>

namespace qov {
namespace {

// 39 bytes: four whole words and a tail of seven.
constexpr char kDirectory[] = "PK\x01\x02 central directory, PK\x05\x06 end record";
// Both differ from kDirectory in one byte: 'y' at index 21, in the third eight-byte word, or the
// last byte of the seven-byte tail at index 38.
constexpr char kDirectoryOtherWord[] = "PK\x01\x02 central directorx, PK\x05\x06 end record";
constexpr char kDirectoryOtherTail[] = "PK\x01\x02 central directory, PK\x05\x06 end recorx";

ClassDataIdentity sampleIdentity() {
  // The package and runtime stamps are kept distinct, so a change to either one can be seen on its
  // own.
  return ClassDataIdentity{"/opt/app/app", {1000, 1700000000, 5, false}, kDirectory,
                           "/usr/lib/jvm/17/lib/server/libjvm.so", {2000, 1600000000, 7, false}, {"-Xmx64m"}};
}

// A changed package or another runtime build must never meet the archive
// made before it: a new state. The same package on another runtime, or
// another copy of it, keeps an archive of its own: a new owner (whose
// archives the clean-up leaves alone but for the cache's bounds).
TEST(ClassDataArchiveName, WhatChangesTheName) {
  struct Case {
    const char* change;
    std::function<void(ClassDataIdentity&)> apply;
    bool newOwner;
    bool newState;
  };
  const Case cases[] = {
      {"nothing", [](ClassDataIdentity&) {}, false, false},
      {"package size", [](ClassDataIdentity& i) { i.package.size += 1; }, false, true},
      {"package time", [](ClassDataIdentity& i) { i.package.modified += 1; }, false, true},
      {"package time below the second", [](ClassDataIdentity& i) { i.package.modifiedFraction += 1; }, false, true},
      {"central directory, a byte of a whole word", [](ClassDataIdentity& i) { i.packageDirectory = kDirectoryOtherWord; },
       false, true},
      {"central directory, a byte of its tail", [](ClassDataIdentity& i) { i.packageDirectory = kDirectoryOtherTail; },
       false, true},
      {"central directory, a byte more", [](ClassDataIdentity& i) { i.packageDirectory = std::string_view(kDirectory, sizeof kDirectory); },
       false, true},
      {"runtime build", [](ClassDataIdentity& i) { i.runtime.modified += 1; }, false, true},
      {"options", [](ClassDataIdentity& i) { i.options.push_back("-XX:+UseSerialGC"); }, false, true},
      {"package path", [](ClassDataIdentity& i) { i.packagePath = "/opt/app2/app"; }, true, false},
      {"runtime path", [](ClassDataIdentity& i) { i.runtimeLibrary = "/usr/lib/jvm/25/lib/server/libjvm.so"; }, true,
       false},
      // The parts are kept apart: moving text between them is a change.
      {"text moved between paths",
       [](ClassDataIdentity& i) {
         // Joined end to end, both paths read the same as before, so the name must tell the two
         // fields apart for this to count as a new owner.
         i.packagePath = "/opt/app/app/usr";
         i.runtimeLibrary = "/lib/jvm/17/lib/server/libjvm.so";
       },
       true, false},
  };
  // Computed once from an untouched identity, so each case is compared with the same baseline.
  const ClassDataArchiveName before = classDataArchiveName(sampleIdentity());
  for (const Case& c : cases) {
    ClassDataIdentity identity = sampleIdentity();
    c.apply(identity);
    const ClassDataArchiveName after = classDataArchiveName(identity);
    EXPECT_EQ(after.owner != before.owner, c.newOwner) << c.change;
    EXPECT_EQ(after.state != before.state, c.newState) << c.change;
  }
}

TEST(ClassDataArchiveName, NamesAndWhatTheyAreToAnArchive) {
  // Each part is 16 lowercase hex characters. fileName joins them with '-' and adds ".jsa", and
  // temporaryName puts the given number before ".tmp".
  const ClassDataArchiveName archive{"0123456789abcdef", "fedcba9876543210"};
  EXPECT_EQ(archive.fileName(), "0123456789abcdef-fedcba9876543210.jsa");
  EXPECT_EQ(archive.temporaryName(4242), "0123456789abcdef-fedcba9876543210.4242.tmp");
  struct Case {
    const char* name;
    ArchiveNameKind kind;
  };
  // The cases show these rules. The archive's own .tmp is SameUnfinished, and any other .tmp is
  // Unfinished whatever its owner. The same owner with another state is Replaced for .jsa,
  // .checked and .failed. Another owner is OtherOwner. The archive's own .failed or .checked is
  // SameMark. An unknown suffix, uppercase hex, a short part or an empty name is Foreign.
  const Case cases[] = {
      {"0123456789abcdef-fedcba9876543210.jsa", ArchiveNameKind::Same},
      {"0123456789abcdef-fedcba9876543210.4242.tmp", ArchiveNameKind::SameUnfinished},
      {"0123456789abcdef-0000000000000000.4242.tmp", ArchiveNameKind::Unfinished},
      {"1111111111111111-2222222222222222.77.tmp", ArchiveNameKind::Unfinished},
      {"0123456789abcdef-0000000000000000.jsa", ArchiveNameKind::Replaced},
      {"0123456789abcdef-fedcba9876543210.failed", ArchiveNameKind::SameMark},
      {"0123456789abcdef-fedcba9876543210.checked", ArchiveNameKind::SameMark},
      {"0123456789abcdef-0000000000000000.checked", ArchiveNameKind::Replaced},
      {"1111111111111111-fedcba9876543210.checked", ArchiveNameKind::OtherOwner},
      {"0123456789abcdef-fedcba9876543210.check", ArchiveNameKind::Foreign},
      {"0123456789abcdef-0000000000000000.failed", ArchiveNameKind::Replaced},
      {"1111111111111111-fedcba9876543210.failed", ArchiveNameKind::OtherOwner},
      {"0123456789abcdef-fedcba9876543210.failedx", ArchiveNameKind::Foreign},
      {"1111111111111111-fedcba9876543210.jsa", ArchiveNameKind::OtherOwner},
      {"0123456789abcdef-fedcba9876543210.jsa.bak", ArchiveNameKind::Foreign},
      {"0123456789ABCDEF-fedcba9876543210.jsa", ArchiveNameKind::Foreign},
      {"0123456789abcdef-fedcba98765432.jsa", ArchiveNameKind::Foreign},
      {"notes.txt", ArchiveNameKind::Foreign},
      {"", ArchiveNameKind::Foreign},
  };
  for (const Case& c : cases) EXPECT_EQ(classifyArchiveName(c.name, archive), c.kind) << c.name;
}

}  // namespace
}  // namespace qov
