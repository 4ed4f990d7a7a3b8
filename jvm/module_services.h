// Services that the runtime's own modules provide, for a system class loader
// that is not the runtime's.
#pragma once

#include <jni.h>

namespace qov {

// The service loader finds providers in named modules through the loader it
// is given and that loader's ancestors. The runtime defines some of its own
// modules (the compiler, the jar and jshell tools) to its application class
// loader, which is no ancestor of a system class loader whose parent is the
// platform loader: such a loader is given those modules' providers as its
// own, so ToolProvider.getSystemJavaCompiler() and the like find them as
// under java -cp. Does nothing on a runtime without modules (Java 8) or
// where the runtime's catalogue cannot be reached.
void shareModuleServices(JNIEnv* env, jobject systemLoader, jobject applicationLoader);

}  // namespace qov
