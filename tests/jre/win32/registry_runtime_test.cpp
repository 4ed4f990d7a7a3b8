// The registry methods against keys that the test writes itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jre/jvm_library_search.h"
#include "platform/java_runtime.h"
#include "tests/jre/win32/machine_registry.h"
#include "tests/support/embedded_configuration.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/text.h"

namespace qov {
namespace {

using test::text;

struct Value {
  std::string subKey;  // below the vendor key, "" for the key itself
  const char* name;
  std::string bytes;
  bool binary;
};

void writeValues(const std::string& key, const std::vector<Value>& values) {
  test::deleteMachineKey(key);
  for (const Value& v : values) test::writeMachineValue(key + v.subKey, v.name, v.bytes, v.binary);
}

TEST(RegistryRuntime, RuntimeLibOfTheCurrentVersion) {
  test::ScratchDirectory dir;
  const std::string library = dir.write("jre/bin/client/jvm.dll", "");
  const std::string key = platform::kJavaSoftRuntimeKey;
  struct Case {
    const char* what;
    std::vector<Value> values;
    std::string expected;
  };
  const Case cases[] = {
      {"found", {{"", "CurrentVersion", "1.6", false}, {"\\1.6", "RuntimeLib", library, false}}, library},
      {"no RuntimeLib", {{"", "CurrentVersion", "1.6", false}, {"\\1.6", "JavaHome", library, false}}, ""},
      {"RuntimeLib names a missing file",
       {{"", "CurrentVersion", "1.6", false}, {"\\1.6", "RuntimeLib", dir.file("missing.dll"), false}}, ""},
      {"no CurrentVersion", {{"\\1.6", "RuntimeLib", library, false}}, ""},
      {"CurrentVersion names a missing key",
       {{"", "CurrentVersion", "1.7", false}, {"\\1.6", "RuntimeLib", library, false}}, ""},
      {"no key at all", {}, ""},
      {"the value type is not looked at",
       {{"", "CurrentVersion", "1.6", true}, {"\\1.6", "RuntimeLib", library, true}}, library},
      {"a value longer than the buffer",
       {{"", "CurrentVersion", "1.6", false}, {"\\1.6", "RuntimeLib", library + std::string(300, ' '), false}}, ""},
  };
  for (const Case& c : cases) {
    writeValues(key, c.values);
    EXPECT_EQ(text(queryRegistryRuntime(CTextBuffer(key.c_str()))), c.expected) << c.what;
  }
  test::deleteMachineKey(key);
}

// Values are read into a buffer of MAX_PATH (260) bytes. The path is not
// looked at here, so any bytes will do; varied ones show a cut or a shift.
TEST(RegistryRuntime, AValueFillingTheBufferWithoutAZeroIsTakenWhole) {
  const std::string key = platform::kJavaSoftRuntimeKey;
  struct Case {
    size_t size;
    bool read;
  };
  for (const Case& c : {Case{260, true}, Case{261, false}}) {
    std::string bytes;
    for (size_t i = 0; i < c.size; ++i) bytes += char('a' + i % 26);
    writeValues(key, {{"", "CurrentVersion", "1.6", false}, {"\\1.6", "RuntimeLib", bytes, true}});
    EXPECT_EQ(platform::registeredRuntimeLibrary(key.c_str()), c.read ? bytes : "") << c.size;
  }
  test::deleteMachineKey(key);
}

TEST(RegistryRuntime, EachLetterReadsItsOwnVendorKey) {
  test::ScratchDirectory dir;
  const std::string library = dir.write("ibm/bin/j9vm/jvm.dll", "");
  test::deleteMachineKey(platform::kJavaSoftRuntimeKey);
  writeValues(platform::kIbmRuntimeKey,
              {{"", "CurrentVersion", "1.4", false}, {"\\1.4", "RuntimeLib", library, false}});
  struct Case {
    const char* order;
    std::string expected;
  };
  for (const Case& c : {Case{"i", library}, Case{"s", ""}, Case{"si", library}}) {
    const std::string exe =
        dir.write("tool.exe", test::executableWithConfiguration(std::string("jre_order ") + c.order));
    const CLauncherConfig config(exe.c_str());
    EXPECT_EQ(text(findJvmLibrary(config)), c.expected) << c.order;
  }
  test::deleteMachineKey(platform::kIbmRuntimeKey);
}

}  // namespace
}  // namespace qov
