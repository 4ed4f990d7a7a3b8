// The byte-array wrapper against a stand-in for the Java runtime that
// provides the functions it calls and records what it was asked.
#include "natives/entry_array.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/support/zip_builder.h"

namespace qov {
namespace {

struct FakeRuntime {
  bool refuseArrays = false;
  bool exceptionPending = false;
  std::vector<std::unique_ptr<std::string>> arrays;
};

FakeRuntime* g_runtime;

std::string* arrayOf(jbyteArray array) { return reinterpret_cast<std::string*>(array); }

jbyteArray JNICALL newByteArray(JNIEnv*, jsize length) {
  if (g_runtime->refuseArrays) {
    g_runtime->exceptionPending = true;  // as the runtime's OutOfMemoryError
    return nullptr;
  }
  g_runtime->arrays.push_back(std::make_unique<std::string>(size_t(length), '\x55'));
  return reinterpret_cast<jbyteArray>(g_runtime->arrays.back().get());
}

void JNICALL setByteArrayRegion(JNIEnv*, jbyteArray array, jsize start, jsize length, const jbyte* bytes) {
  arrayOf(array)->replace(size_t(start), size_t(length), reinterpret_cast<const char*>(bytes), size_t(length));
}

class EntryArrayTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_runtime = &runtime;
    table.NewByteArray = newByteArray;
    table.SetByteArrayRegion = setByteArrayRegion;

    test::ZipBuilder zip;
    zip.add("com/example/Main.class", "class bytes");
    zip.add("empty.txt", "");
    zip.add("damaged.txt", "damaged").crc ^= 1;
    zip.add("large.bin", std::string(100000, 'L'));
    std::string failure;
    ASSERT_TRUE(manager.open(dir.write("app.exe", zip.build("MZ")).c_str(), CZipReader::Scope::Entries, failure))
        << failure;
  }
  void TearDown() override { g_runtime = nullptr; }

  // The array for an entry, "(null)" when none was handed out, and the failure.
  std::string arrayFor(const char* name, std::string& failure) {
    CArchiveManager::Location where;
    EXPECT_TRUE(manager.locate(CSpan<char>(name, -1), CArchiveManager::Match::Exact, where)) << name;
    const jbyteArray array = newEntryArray(&env, manager, where, failure);
    return array ? *arrayOf(array) : "(null)";
  }

  FakeRuntime runtime;
  JNINativeInterface_ table{};
  JNIEnv env{&table};
  test::ScratchDirectory dir;
  CArchiveManager manager{2};
};

TEST_F(EntryArrayTest, FillsANewArrayWithTheEntry) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"com/example/Main.class", "class bytes"}, {"empty.txt", ""}, {"large.bin", std::string(100000, 'L')}};
  for (const Case& c : cases) {
    std::string failure;
    EXPECT_EQ(arrayFor(c.name, failure), c.bytes) << c.name;
    EXPECT_EQ(failure, "") << c.name;
  }
}

TEST_F(EntryArrayTest, GivesNullForWhatCannotBeHandedOut) {
  // A damaged entry: no array at all, and the reason.
  std::string failure;
  EXPECT_EQ(arrayFor("damaged.txt", failure), "(null)");
  EXPECT_NE(failure.find("CRC"), std::string::npos) << failure;
  EXPECT_TRUE(runtime.arrays.empty());

  // No array to be had: null, with the runtime's exception left pending.
  runtime.refuseArrays = true;
  failure.clear();
  EXPECT_EQ(arrayFor("com/example/Main.class", failure), "(null)");
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(runtime.exceptionPending);
}

}  // namespace
}  // namespace qov
