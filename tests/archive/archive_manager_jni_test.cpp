// The byte-array wrapper against a stand-in for the Java runtime that
// provides the four functions it calls and records what it was asked.
#include "archive/archive_manager.h"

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
  std::vector<std::unique_ptr<std::vector<jbyte>>> arrays;
  std::vector<jint> releaseModes;
  int deleted = 0;
};

FakeRuntime* g_runtime;

std::vector<jbyte>* arrayOf(jbyteArray array) { return reinterpret_cast<std::vector<jbyte>*>(array); }

jbyteArray JNICALL newByteArray(JNIEnv*, jsize length) {
  if (g_runtime->refuseArrays) {
    g_runtime->exceptionPending = true;  // as the runtime's OutOfMemoryError
    return nullptr;
  }
  g_runtime->arrays.push_back(std::make_unique<std::vector<jbyte>>(size_t(length), jbyte(0x55)));
  return reinterpret_cast<jbyteArray>(g_runtime->arrays.back().get());
}

jbyte* JNICALL getByteArrayElements(JNIEnv*, jbyteArray array, jboolean*) {
  static jbyte noElements;  // the runtime hands out a valid pointer for an empty array too
  return arrayOf(array)->empty() ? &noElements : arrayOf(array)->data();
}

void JNICALL releaseByteArrayElements(JNIEnv*, jbyteArray, jbyte*, jint mode) { g_runtime->releaseModes.push_back(mode); }

void JNICALL deleteLocalRef(JNIEnv*, jobject) { ++g_runtime->deleted; }

class ReadEntryAsByteArrayTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_runtime = &runtime;
    table.NewByteArray = newByteArray;
    table.GetByteArrayElements = getByteArrayElements;
    table.ReleaseByteArrayElements = releaseByteArrayElements;
    table.DeleteLocalRef = deleteLocalRef;

    test::ZipBuilder zip;
    zip.add("com/example/Main.class", "class bytes");
    zip.add("empty.txt", "");
    zip.add("damaged.txt", "damaged").crc ^= 1;
    manager.open(dir.write("app.exe", zip.build("MZ")).c_str());
  }
  void TearDown() override { g_runtime = nullptr; }

  std::string bytesOf(jbyteArray array) {
    return std::string(reinterpret_cast<const char*>(arrayOf(array)->data()), arrayOf(array)->size());
  }

  FakeRuntime runtime;
  JNINativeInterface_ table{};
  JNIEnv env{&table};
  test::ScratchDirectory dir;
  CArchiveManager manager{2};
};

TEST_F(ReadEntryAsByteArrayTest, FillsANewArrayWithTheEntry) {
  const jbyteArray main = manager.readEntryAsByteArray(&env, CTextBuffer("com\\example\\Main.class"));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(bytesOf(main), "class bytes");
  const jbyteArray empty = manager.readEntryAsByteArray(&env, CTextBuffer("empty.txt"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(bytesOf(empty), "");
  EXPECT_EQ(runtime.releaseModes, (std::vector<jint>{0, 0}));
  EXPECT_EQ(runtime.deleted, 0);
}

TEST_F(ReadEntryAsByteArrayTest, GivesNullForWhatCannotBeHandedOut) {
  EXPECT_EQ(manager.readEntryAsByteArray(&env, CTextBuffer("missing.class")), nullptr);
  EXPECT_TRUE(runtime.arrays.empty());

  // A damaged entry: the partly filled array is dropped, not handed out.
  EXPECT_EQ(manager.readEntryAsByteArray(&env, CTextBuffer("damaged.txt")), nullptr);
  EXPECT_EQ(runtime.releaseModes, std::vector<jint>{JNI_ABORT});
  EXPECT_EQ(runtime.deleted, 1);

  // No array to be had: null, with the runtime's exception left pending.
  runtime.refuseArrays = true;
  EXPECT_EQ(manager.readEntryAsByteArray(&env, CTextBuffer("com\\example\\Main.class")), nullptr);
  EXPECT_TRUE(runtime.exceptionPending);
  EXPECT_EQ(runtime.releaseModes.size(), 1u);
}

}  // namespace
}  // namespace qov
