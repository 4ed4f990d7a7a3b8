// The registry methods against keys that the test writes into a private
// registry standing in for HKEY_LOCAL_MACHINE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jre/jvm_library_search.h"
#include "platform/java_runtime.h"
#include "tests/jre/win32/private_machine_registry.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/text.h"

namespace qov {
namespace {

using test::text;

// Vendor keys the search reads below HKEY_LOCAL_MACHINE; writeValues clears all four before each
// case.
const std::string kLegacyKey = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
const std::string kJdkKey = "SOFTWARE\\JavaSoft\\JDK";
const std::string kJreKey = "SOFTWARE\\JavaSoft\\JRE";
const std::string kIbmKey = "SOFTWARE\\IBM\\Java2 Runtime Environment";

// One value to write: its key, its name, its bytes, and whether to store them as REG_BINARY rather
// than REG_SZ.
struct Value {
  std::string key;  // the vendor key, or one below it
  const char* name;
  std::string bytes;
  bool binary = false;
};

// The private registry lives for the whole test, so every vendor key is removed first; otherwise a
// value from one case would still answer in the next.
void writeValues(test::PrivateMachineRegistry& registry, const std::vector<Value>& values) {
  for (const std::string& key : {kLegacyKey, kJdkKey, kJreKey, kIbmKey}) registry.remove(key);
  for (const Value& v : values) registry.write(v.key, v.name, v.bytes, v.binary);
}

TEST(RegistryRuntime, RuntimeLibOfTheCurrentVersion) {
  test::PrivateMachineRegistry registry;
  test::ScratchDirectory dir;
  const std::string library = dir.write("jre/bin/client/jvm.dll", "");
  const std::string version = kLegacyKey + "\\1.6";
  struct Case {
    const char* what;
    std::vector<Value> values;
    std::string expected;
  };
  // The lookup reads CurrentVersion, opens the subkey it names and takes RuntimeLib from there.
  // Each failing case breaks one link of that chain and expects an empty result. Binary values are
  // read like strings, and a RuntimeLib 300 bytes longer than the path is not taken.
  const Case cases[] = {
      {"found", {{kLegacyKey, "CurrentVersion", "1.6"}, {version, "RuntimeLib", library}}, library},
      {"no RuntimeLib", {{kLegacyKey, "CurrentVersion", "1.6"}, {version, "JavaHome", dir.file("jre")}}, ""},
      {"RuntimeLib names a missing file",
       {{kLegacyKey, "CurrentVersion", "1.6"}, {version, "RuntimeLib", dir.file("missing.dll")}}, ""},
      {"no CurrentVersion", {{version, "RuntimeLib", library}}, ""},
      {"CurrentVersion names a missing key",
       {{kLegacyKey, "CurrentVersion", "1.7"}, {version, "RuntimeLib", library}}, ""},
      {"no key at all", {}, ""},
      {"the value type is not looked at",
       {{kLegacyKey, "CurrentVersion", "1.6", true}, {version, "RuntimeLib", library, true}}, library},
      {"a value longer than the buffer",
       {{kLegacyKey, "CurrentVersion", "1.6"}, {version, "RuntimeLib", library + std::string(300, ' ')}}, ""},
  };
  for (const Case& c : cases) {
    writeValues(registry, c.values);
    EXPECT_EQ(text(searchRecordedRuntimes(platform::RuntimeRecord::kSystemJava)), c.expected) << c.what;
  }
}

// Runtimes from version 9 on record themselves under JDK or JRE, with
// RuntimeLib or only JavaHome; the keys are read after the legacy one.
TEST(RegistryRuntime, KeyLayoutsOfTodayAndTheirPrecedence) {
  test::PrivateMachineRegistry registry;
  test::ScratchDirectory dir;
  const std::string legacy = dir.write("jre8/bin/client/jvm.dll", "");
  const std::string jdkLib = dir.write("jdk17/bin/server/jvm.dll", "");
  const std::string jdkClient = dir.write("jdk11/bin/client/jvm.dll", "");
  const std::string jreServer = dir.write("jre21/bin/server/jvm.dll", "");
  dir.write("jre21/bin/client/jvm.dll", "");
  const std::vector<Value> legacyKey = {{kLegacyKey, "CurrentVersion", "1.8"},
                                        {kLegacyKey + "\\1.8", "RuntimeLib", legacy}};
  const std::vector<Value> jdkRuntimeLib = {{kJdkKey, "CurrentVersion", "17"}, {kJdkKey + "\\17", "RuntimeLib", jdkLib}};
  const std::vector<Value> jdkJavaHomeClient = {{kJdkKey, "CurrentVersion", "11"},
                                                {kJdkKey + "\\11", "JavaHome", dir.file("jdk11")}};
  // The trailing backslash on JavaHome checks the join: the expected path is the one dir.write
  // returned, so the separator must not be doubled.
  const std::vector<Value> jreJavaHome = {{kJreKey, "CurrentVersion", "21"},
                                          {kJreKey + "\\21", "JavaHome", dir.file("jre21") + "\\"}};
  // a is taken by value, so join returns a new list and leaves both inputs unchanged.
  const auto join = [](std::vector<Value> a, const std::vector<Value>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<Value> values;
    std::string expected;
  };
  // In the last case the JDK entry's RuntimeLib names no file, and its JavaHome, which does hold a
  // client library, is not used. The search moves on to the JRE key and its server library.
  const Case cases[] = {
      {"legacy", legacyKey, legacy},
      {"JDK with RuntimeLib", jdkRuntimeLib, jdkLib},
      {"JDK with only JavaHome: the client library when there is no server one", jdkJavaHomeClient, jdkClient},
      {"JRE with only JavaHome: the server library first", jreJavaHome, jreServer},
      {"legacy before JDK", join(legacyKey, jdkRuntimeLib), legacy},
      {"JDK before JRE", join(jdkRuntimeLib, jreJavaHome), jdkLib},
      {"a legacy library that is missing passes on to JDK",
       join({{kLegacyKey, "CurrentVersion", "1.8"}, {kLegacyKey + "\\1.8", "RuntimeLib", dir.file("gone.dll")}},
            jdkRuntimeLib),
       jdkLib},
      {"RuntimeLib wins over JavaHome, even when missing",
       join({{kJdkKey, "CurrentVersion", "17"}, {kJdkKey + "\\17", "RuntimeLib", dir.file("gone.dll")},
             {kJdkKey + "\\17", "JavaHome", dir.file("jdk11")}},
            jreJavaHome),
       jreServer},
  };
  for (const Case& c : cases) {
    writeValues(registry, c.values);
    EXPECT_EQ(text(searchRecordedRuntimes(platform::RuntimeRecord::kSystemJava)), c.expected) << c.what;
  }
}

// Values are read into a buffer of MAX_PATH (260) bytes. The path is not
// looked at here, so any bytes will do; varied ones show a cut or a shift.
TEST(RegistryRuntime, AValueFillingTheBufferWithoutAZeroIsTakenWhole) {
  test::PrivateMachineRegistry registry;
  struct Case {
    size_t size;
    bool read;
  };
  // 260 bytes fill the buffer exactly and are read whole; 261 do not fit, and nothing is read.
  for (const Case& c : {Case{260, true}, Case{261, false}}) {
    std::string bytes;
    // Letters cycle a to z so that a dropped or shifted byte changes the string.
    for (size_t i = 0; i < c.size; ++i) bytes += char('a' + i % 26);
    writeValues(registry, {{kLegacyKey, "CurrentVersion", "1.6"}, {kLegacyKey + "\\1.6", "RuntimeLib", bytes, true}});
    // The records are read directly, since these bytes name no file and the search drops missing
    // files, as the RuntimeLib cases above show.
    const auto recorded = platform::recordedRuntimes(platform::RuntimeRecord::kSystemJava);
    EXPECT_EQ(recorded.empty() ? "" : recorded.front().library, c.read ? bytes : "") << c.size;
  }
}

TEST(RegistryRuntime, EachLetterReadsItsOwnVendorKey) {
  test::PrivateMachineRegistry registry;
  test::ScratchDirectory dir;
  const std::string library = dir.write("ibm/bin/j9vm/jvm.dll", "");
  writeValues(registry, {{kIbmKey, "CurrentVersion", "1.4"}, {kIbmKey + "\\1.4", "RuntimeLib", library}});
  struct Case {
    const char* order;
    std::string expected;
  };
  // 's' reads only the JavaSoft keys, so the IBM record is found by 'i' alone; in "si", 's' finds
  // nothing and 'i' answers.
  for (const Case& c : {Case{"i", library}, Case{"s", ""}, Case{"si", library}}) {
    EXPECT_EQ(text(findJvmLibrary(CTextBuffer(c.order), CTextBuffer()).library), c.expected) << c.order;
  }
}

}  // namespace
}  // namespace qov
