// The one piece of the archive manager that needs the Java runtime: handing
// an entry's bytes over as a Java byte array.
#include "archive/archive_manager.h"

namespace qov {

// The entry is inflated straight into the array's elements. A failure after
// the array exists drops the array, so no partly filled array is handed out.
jbyteArray CArchiveManager::readEntryAsByteArray(JNIEnv* env, const CTextBuffer& name) const {
  Location where;
  if (!locate(name, where) || where.size > uint32_t(INT32_MAX)) return nullptr;
  jbyteArray array = env->NewByteArray(jsize(where.size));
  if (!array) return nullptr;  // OutOfMemoryError pending, for the caller to see
  jbyte* elements = env->GetByteArrayElements(array, nullptr);
  if (!elements) {
    env->DeleteLocalRef(array);
    return nullptr;
  }
  const bool complete = where.read(reinterpret_cast<uint8_t*>(elements));
  env->ReleaseByteArrayElements(array, elements, complete ? 0 : JNI_ABORT);
  if (complete) return array;
  env->DeleteLocalRef(array);
  return nullptr;
}

}  // namespace qov
