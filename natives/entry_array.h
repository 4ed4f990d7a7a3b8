// An archive entry handed to Java as a byte array.
#pragma once

#include <jni.h>

#include <string>

#include "archive/archive_manager.h"

namespace qov {

// A new local reference to a Java byte array holding the whole entry. Null
// when the entry cannot be read whole (the reason in failure; no array is
// left behind) or when the runtime has no array to give (its
// OutOfMemoryError then stays pending, failure empty).
jbyteArray newEntryArray(JNIEnv* env, const CArchiveManager& archives, const CArchiveManager::Location& where,
                         std::string& failure);

}  // namespace qov
