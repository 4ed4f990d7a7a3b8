// The natives of the Java support class loader, bound to the class by the
// launcher rather than looked up by name among the executable's exports.
#pragma once

#include <jni.h>

namespace qov {

// Binds the support loader's natives to loaderClass. False, with the
// runtime's error pending, when the class does not declare them as bound.
bool bindLoaderNatives(JNIEnv* env, jclass loaderClass);

}  // namespace qov
