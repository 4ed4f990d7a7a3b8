// Without a registry, "s" finds the system's default Java through the java
// command on PATH.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "jre/jvm_library_search.h"
#include "platform/java_runtime.h"
#include "platform/posix/architecture.h"
#include "tests/support/environment.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/text.h"
#include "tests/support/working_directory.h"

namespace qov {
namespace {

namespace fs = std::filesystem;

using test::text;

TEST(SystemJava, DefaultOrderFindsTheInstalledRuntime) {
  test::ScopedEnvironment environment;
  environment.set("JRE_HOME", nullptr);
  environment.set("JAVA_HOME", nullptr);
  EXPECT_EQ(text(findJvmLibrary(CTextBuffer(), CTextBuffer()).library), QOV_TEST_JDK_HOME "/lib/server/libjvm.so");
}

TEST(SystemJava, JavaOnPathLeadsThroughItsLinksToTheRuntime) {
  struct Case {
    const char* what;
    const char* library;  // below the runtime's home; null for none
    bool executable;      // the java that PATH names first may be run
    bool chained;         // one link more on the way
    const char* expected;
  };
  const Case cases[] = {
      {"current layout", "lib/server/libjvm.so", true, false, "lib/server/libjvm.so"},
      // Java 8's folder is named after the machine: another machine's is passed over.
      {"old layout, x86-64", "jre/lib/amd64/server/libjvm.so", true, false,
       platform::kElfMachine == 62 ? "jre/lib/amd64/server/libjvm.so" : nullptr},
      {"old layout, AArch64", "jre/lib/aarch64/server/libjvm.so", true, false,
       platform::kElfMachine == 183 ? "jre/lib/aarch64/server/libjvm.so" : nullptr},
      {"links resolved one after another", "lib/server/libjvm.so", true, true, "lib/server/libjvm.so"},
      {"a java that cannot run is passed over", "lib/server/libjvm.so", false, false, nullptr},
      {"a runtime without its library", nullptr, true, false, nullptr},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    const std::string java = dir.write("runtime/bin/java", "#!/bin/sh\n");
    if (c.executable) fs::permissions(java, fs::perms::owner_exec, fs::perm_options::add);
    if (c.library) dir.write(std::string("runtime/") + c.library, "");
    fs::create_directories(dir.file("links"));
    fs::create_directories(dir.file("alternatives"));
    if (c.chained) {
      fs::create_symlink(java, dir.file("alternatives/java"));
      fs::create_symlink(dir.file("alternatives/java"), dir.file("links/java"));
    } else {
      fs::create_symlink(java, dir.file("links/java"));
    }
    test::ScopedEnvironment environment;
    environment.set("PATH", dir.file("links").c_str());
    const CTextBuffer found = searchRecordedRuntimes(platform::RuntimeRecord::kSystemJava);
    if (!c.expected && !found.empty()) {
      continue;  // the distribution's default-java answers instead
    }
    const std::string expected = c.expected ? (fs::canonical(dir.path()) / "runtime" / c.expected).string() : "";
    EXPECT_EQ(text(found), expected) << c.what;
    EXPECT_EQ(text(searchRecordedRuntimes(platform::RuntimeRecord::kIbmJava)), "") << c.what;
  }
}

// An empty or relative PATH element names a folder below wherever the program
// starts: a java planted there is never followed to its library.
TEST(SystemJava, PathElementsBelowTheStartDirectoryArePassedOver) {
  test::ScratchDirectory dir;
  const std::string java = dir.write("runtime/bin/java", "#!/bin/sh\n");
  fs::permissions(java, fs::perms::owner_exec, fs::perm_options::add);
  dir.write("runtime/lib/server/libjvm.so", "");
  const std::string planted = (fs::canonical(dir.path()) / "runtime/lib/server/libjvm.so").string();
  test::ScopedWorkingDirectory cwd(dir.file("runtime/bin"));
  struct Case {
    std::string path;
    bool followed;
  };
  const Case cases[] = {
      {"", false}, {":", false}, {".", false}, {"../bin", false}, {"/qov-nowhere::.", false},
      {dir.file("runtime/bin"), true},
  };
  for (const Case& c : cases) {
    test::ScopedEnvironment environment;
    environment.set("PATH", c.path.c_str());
    const std::string found = text(searchRecordedRuntimes(platform::RuntimeRecord::kSystemJava));
    EXPECT_EQ(found == planted, c.followed) << "PATH \"" << c.path << "\" found " << found;
  }
}

}  // namespace
}  // namespace qov
