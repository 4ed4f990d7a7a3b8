/*
 * Tests the functions that read a launch's list of VM options. These are the stack size, the
 * class-data-sharing checks (dumping, using an archive, the option that settles sharing, dumping
 * in place of running) and the last value for a prefix. Each function takes a CStringList built by
 * listOf. Where one option is repeated, the later one is the one that counts.
 */
#include "jvm/vm_options.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace qov {
namespace {

CStringList listOf(std::initializer_list<const char*> options) {
  CStringList list;
  for (const char* option : options) list.add(option);
  return list;
}

TEST(VmOptions, StackSizeAsTheRuntimeReadsIt) {
  struct Case {
    std::initializer_list<const char*> options;
    size_t bytes;
  };
  // A size without a suffix is in bytes, and k, m and G multiply it by 2^10, 2^20 and 2^30.
  // ThreadStackSize without a suffix counts kilobytes, so 2048 gives 2 << 20.
  const Case cases[] = {
      {{}, 0},
      {{"-Xmx64m"}, 0},
      {{"-Xss16m"}, size_t(16) << 20},
      {{"-Xss512k"}, size_t(512) << 10},
      {{"-Xss2G"}, size_t(2) << 30},
      {{"-Xss1048576"}, 1048576},
      {{"-XX:ThreadStackSize=2048"}, size_t(2) << 20},  // kilobytes
      {{"-XX:ThreadStackSize=4m"}, size_t(4) << 20},
      {{"-Xss16m", "-Xss2m"}, size_t(2) << 20},  // the last one wins
      {{"-Xss16m", "-XX:ThreadStackSize=1024"}, size_t(1) << 20},
      {{"-Xss16m", "-Xssbig"}, 0},  // the runtime rejects it; the default stands meanwhile
      {{"-Xss"}, 0},
      {{"-Xss16q"}, 0},
      {{"-Xss16mm"}, 0},
      {{"-Xss99999999999999999999"}, 0},
  };
  for (const Case& c : cases) {
    // &c - cases is the index of the case, used in the failure message.
    EXPECT_EQ(requestedStackSize(listOf(c.options)), c.bytes) << "case " << &c - cases;
  }
}

TEST(VmOptions, ClassDataDumpingOptions) {
  struct Case {
    std::initializer_list<const char*> options;
    bool dumps;
  };
  // Dumping is asked for by a non-empty ArchiveClassesAtExit, by AutoCreateSharedArchive left on
  // last, by AOTCacheOutput, by AOTMode record or create, or by dump as the last -Xshare value.
  const Case cases[] = {
      {{}, false},
      {{"-XX:ArchiveClassesAtExit=app.jsa"}, true},
      {{"-XX:ArchiveClassesAtExit="}, false},
      {{"-XX:SharedArchiveFile=app.jsa"}, false},  // using an archive is no dump
      {{"-XX:SharedArchiveFile=app.jsa", "-XX:+AutoCreateSharedArchive"}, true},
      {{"-XX:+AutoCreateSharedArchive", "-XX:-AutoCreateSharedArchive"}, false},
      {{"-XX:AOTCacheOutput=app.aot"}, true},
      {{"-XX:AOTCache=app.aot"}, false},
      {{"-XX:AOTMode=record", "-XX:AOTConfiguration=app.conf"}, true},
      {{"-XX:AOTMode=create", "-XX:AOTConfiguration=app.conf"}, true},
      {{"-XX:AOTMode=record", "-XX:AOTMode=on"}, false},
      {{"-Xshare:dump"}, true},
      {{"-Xshare:dump", "-Xshare:auto"}, false},
      {{"-Xshare:off"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dumpsClassData(listOf(c.options)), c.dumps) << "case " << &c - cases;
  }
}

TEST(VmOptions, ArchivesOfTheApplicationsOwn) {
  struct Case {
    std::initializer_list<const char*> options;
    bool uses;
  };
  // A non-empty SharedArchiveFile, AOTCache or ArchiveClassesAtExit names an archive of the
  // application's own; -Xshare:auto alone names none.
  const Case cases[] = {
      {{}, false},
      {{"-XX:SharedArchiveFile=app.jsa"}, true},
      {{"-XX:SharedArchiveFile="}, false},
      {{"-XX:AOTCache=app.aot"}, true},
      {{"-XX:ArchiveClassesAtExit=app.jsa"}, true},
      {{"-Xshare:auto"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(usesClassDataArchive(listOf(c.options)), c.uses) << "case " << &c - cases;
  }
}

// Options with which the user settles class-data sharing keep the
// launcher's own archive out; those that leave it to the runtime do not.
TEST(VmOptions, OptionsThatSettleClassDataSharing) {
  struct Case {
    std::initializer_list<const char*> options;
    const char* settling;
  };
  // The result is the text of the option that settles sharing, or null when nothing does.
  // AutoCreateSharedArchive alone is not enough, so the second case listed reports AOTCache.
  const Case cases[] = {
      {{}, nullptr},
      {{"-Xmx64m", "-Xshare:auto", "-XX:+UseSharedSpaces", "-Xlog:cds"}, nullptr},
      {{"-XX:SharedArchiveFile=app.jsa"}, "-XX:SharedArchiveFile=app.jsa"},
      {{"-Xshare:off", "-Xmx64m"}, "-Xshare:off"},
      {{"-XX:-UseSharedSpaces"}, "-XX:-UseSharedSpaces"},
      {{"-XX:+AutoCreateSharedArchive", "-XX:AOTCache=app.aot"}, "-XX:AOTCache=app.aot"},
      {{"-XX:AOTMode=off"}, "-XX:AOTMode=off"},
      {{"-XX:AOTCacheOutput=app.aot"}, "-XX:AOTCacheOutput=app.aot"},
      {{"-XX:ArchiveClassesAtExit=a.jsa"}, "-XX:ArchiveClassesAtExit=a.jsa"},
  };
  for (const Case& c : cases) {
    const CStringList options = listOf(c.options);
    const char* settling = classDataSharingOption(options);
    EXPECT_STREQ(settling, c.settling) << "case " << &c - cases;
  }
}

TEST(VmOptions, OnlyTheBaseArchiveDumpEndsTheRunBeforeMain) {
  // Only -Xshare:dump still in force counts. A later -Xshare:auto cancels it, and
  // ArchiveClassesAtExit dumps without replacing the run.
  EXPECT_TRUE(dumpsInsteadOfRunning(listOf({"-Xshare:dump", "-XX:SharedArchiveFile=base.jsa"})));
  EXPECT_FALSE(dumpsInsteadOfRunning(listOf({"-Xshare:dump", "-Xshare:auto"})));
  EXPECT_FALSE(dumpsInsteadOfRunning(listOf({"-XX:ArchiveClassesAtExit=app.jsa"})));
}

TEST(VmOptions, LastValueOfAPrefix) {
  const CStringList options = listOf({"-Da=1", "-Dab=2", "-Da=3", "-Xmx1g"});
  // Matching covers the whole prefix, so "-Da=" skips "-Dab=2" and returns the last match, "3"; a
  // prefix with no match gives null.
  EXPECT_STREQ(lastValueOf(options, "-Da="), "3");
  EXPECT_STREQ(lastValueOf(options, "-Dab="), "2");
  EXPECT_EQ(lastValueOf(options, "-Dc="), nullptr);
}

}  // namespace
}  // namespace qov
