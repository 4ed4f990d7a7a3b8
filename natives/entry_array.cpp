#include "natives/entry_array.h"

#include <cstdint>
#include <memory>
#include <new>

namespace qov {
namespace {

// Entries up to this size are read on the stack; most class files are.
constexpr uint32_t kStackRead = 16 * 1024;

}  // namespace

// The entry is read into memory of our own and copied into the array once:
// a runtime may hand out array elements as a copy of their own, which would
// cost two more copies.
jbyteArray newEntryArray(JNIEnv* env, const CArchiveManager& archives, const CArchiveManager::Location& where,
                         std::string& failure) {
  const uint64_t size = archives.size(where);
  if (size > uint64_t(INT32_MAX)) {
    failure = "larger than a Java array can hold";
    return nullptr;
  }
  uint8_t onStack[kStackRead];
  std::unique_ptr<uint8_t[]> onHeap(size > kStackRead ? new (std::nothrow) uint8_t[size] : nullptr);
  if (size > kStackRead && !onHeap) {
    failure = "out of memory";
    return nullptr;
  }
  uint8_t* bytes = onHeap ? onHeap.get() : onStack;
  if (!archives.read(where, bytes, failure)) return nullptr;
  jbyteArray array = env->NewByteArray(jsize(size));
  if (!array) return nullptr;
  env->SetByteArrayRegion(array, 0, jsize(size), reinterpret_cast<const jbyte*>(bytes));
  return array;
}

}  // namespace qov
