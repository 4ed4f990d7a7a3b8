// Stand-ins for a Java runtime library. Built twice: with QOV_FAKE_CREATE the
// library exports JNI_CreateJavaVM, which writes the arguments it receives to
// the file named by QOV_FAKE_RUNTIME_LOG and fails, and
// JNI_GetDefaultJavaVMInitArgs, which answers as Java 8 does when
// QOV_FAKE_RUNTIME_JAVA is 8 (refusing JNI_VERSION_9) and as a later Java
// otherwise; without, it exports nothing a launcher looks for.
#define _JNI_IMPLEMENTATION_  // this library defines the invocation functions
#include <jni.h>

#include <cstdio>

#include "platform/environment.h"

#ifdef QOV_FAKE_CREATE
extern "C" JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
  *vm = nullptr;
  *env = nullptr;
  const auto logPath = qov::platform::environmentVariable("QOV_FAKE_RUNTIME_LOG");
  if (std::FILE* log = logPath ? std::fopen(logPath->c_str(), "wb") : nullptr) {
    const auto* init = static_cast<const JavaVMInitArgs*>(args);
    std::fprintf(log, "version %x\nignoreUnrecognized %d\n", unsigned(init->version), int(init->ignoreUnrecognized));
    for (jint i = 0; i < init->nOptions; ++i) std::fprintf(log, "option %s\n", init->options[i].optionString);
    std::fclose(log);
  }
  return JNI_ERR;
}

extern "C" JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* args) {
  const jint version = *static_cast<const jint*>(args);
  const auto java = qov::platform::environmentVariable("QOV_FAKE_RUNTIME_JAVA");
  return version == JNI_VERSION_9 && java && *java == "8" ? JNI_EVERSION : JNI_OK;
}
#else
extern "C" JNIEXPORT int JNICALL qov_not_a_runtime() { return 0; }
#endif
