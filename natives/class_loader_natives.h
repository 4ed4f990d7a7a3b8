// The natives of the Java support class loader, bound to the class by the
// launcher rather than looked up by name among the executable's exports.
#pragma once

#include <jni.h>

#include "archive/archive_manager.h"

namespace qov {

// The package the natives serve classes and resources from, opened: the
// launcher's, handed over before the runtime starts, alive as long as the
// process (an application's daemon thread may call in until it ends).
void serveFrom(CArchiveManager& package);

// Binds the support loader's natives to loaderClass. False, with the
// runtime's error pending, when the class does not declare them as bound.
bool bindLoaderNatives(JNIEnv* env, jclass loaderClass);

}  // namespace qov
