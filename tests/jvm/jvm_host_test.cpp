/*
 * Drives CJvmHost through loading a runtime and creating a VM, using fake runtime libraries that
 * are built beside the test program. Options are queued with addOption before loadRuntime, and
 * createVm is tried only after loading returns kSuccess. The recording fake writes what it
 * receives to the file named by QOV_FAKE_RUNTIME_LOG, then fails the creation. removeOptions
 * filters the queued options by prefix.
 */
#include "jvm/jvm_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "jvm/launch_status.h"
#include "platform/process.h"
#include "tests/support/environment.h"
#include "tests/support/scratch_directory.h"

namespace qov {
namespace {

// QOV_FAKE_RUNTIME_* give only a file name, so the path is built from the running test
// executable's folder.
std::string besideThisProgram(const char* name) {
  return (std::filesystem::path(platform::executablePath()).parent_path() / name).string();
}


TEST(JvmHost, FailedCreationStatuses) {
  test::ScratchDirectory dir;
  struct Case {
    const char* what;
    std::string library;
    int32_t status;
    bool optionsKept;
  };
  // Each kind of failure gives its own status, and only a failed createVm empties the option list;
  // the load failures keep both options.
  const Case cases[] = {
      {"nothing found", "", status::kRuntimeNotFoundOrNotLoadable, true},
      {"missing file", dir.file("jvm.dll"), status::kRuntimeNotFoundOrNotLoadable, true},
      {"not a library", dir.write("jvm.dll", "MZ nothing"), status::kRuntimeNotFoundOrNotLoadable, true},
      {"no JNI_CreateJavaVM", besideThisProgram(QOV_FAKE_RUNTIME_INVALID), status::kRuntimeInvalid, true},
      {"creation fails", besideThisProgram(QOV_FAKE_RUNTIME_RECORDING), status::kVmCreationFailed, false},
  };
  for (const Case& c : cases) {
    CJvmHost host;
    host.addOption("-Xmx64m");
    // An empty option still counts as an entry, which is why the expected count is 2.
    host.addOption("");
    int32_t launchStatus = host.loadRuntime(c.library.c_str());
    if (launchStatus == status::kSuccess) launchStatus = host.createVm();
    EXPECT_EQ(launchStatus, c.status) << c.what;
    EXPECT_EQ(host.options().count(), c.optionsKept ? 2 : 0) << c.what;
    CTextBuffer version("unchanged");
    // After any failure the query returns false and leaves the buffer as it was.
    EXPECT_FALSE(host.querySystemProperty("java.vm.version", version)) << c.what;
    EXPECT_STREQ(version.c_str(), "unchanged");
    host.shutdown();
    // The second call exercises a repeated shutdown on a host whose launch failed.
    host.shutdown();
  }
}

TEST(JvmHost, PassesTheOptionsInOrder) {
  test::ScratchDirectory dir;
  const std::string log = dir.file("args.txt");
  test::ScopedEnvironment env;
  env.set("QOV_FAKE_RUNTIME_LOG", log.c_str());
  CJvmHost host;
  for (const char* option : {"-Xmx256m", "-Da=1", "", "-Djava.class.path=C:\\apps\\tool.exe"}) host.addOption(option);
  ASSERT_EQ(host.loadRuntime(besideThisProgram(QOV_FAKE_RUNTIME_RECORDING).c_str()), status::kSuccess);
  ASSERT_EQ(host.createVm(), status::kVmCreationFailed);
  std::ifstream in(log, std::ios::binary);
  std::stringstream recorded;
  recorded << in.rdbuf();
  // Options reach the runtime in the order they were added, the empty one included, with
  // ignoreUnrecognized set to 1.
  EXPECT_EQ(recorded.str(),
            "version 10002\nignoreUnrecognized 1\n"
            "option -Xmx256m\noption -Da=1\noption \noption -Djava.class.path=C:\\apps\\tool.exe\n");
}

// Options the launcher acts on itself are taken out; the rest keep their order.
TEST(JvmHost, RemovesOptionsByPrefix) {
  CJvmHost host;
  for (const char* option : {"-splash:a.png", "-Da=1", "-Dsplash:x", "-splash:b.png", "-Xss2m", "-splash:"}) {
    host.addOption(option);
  }
  host.removeOptions("-splash:");
  ASSERT_EQ(host.options().count(), 3);
  EXPECT_STREQ(host.options().at(0), "-Da=1");
  EXPECT_STREQ(host.options().at(1), "-Dsplash:x");
  EXPECT_STREQ(host.options().at(2), "-Xss2m");
}

}  // namespace
}  // namespace qov
