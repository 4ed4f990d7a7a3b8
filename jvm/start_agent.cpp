#include "jvm/start_agent.h"

#include <jni.h>
#include <jvmti.h>

#include <atomic>

#include "jvm/jvm_host.h"
#include "jvm/local_ref.h"

namespace qov {
namespace {

std::atomic<const char*> g_systemClassLoader{nullptr};

// The VM start event comes after the runtime's own classes are set up and
// before it makes its system class loader.
void JNICALL onVmStart(jvmtiEnv* jvmti, JNIEnv* env) {
  jvmti->SetEventNotificationMode(JVMTI_DISABLE, JVMTI_EVENT_VM_START, nullptr);
  const char* className = g_systemClassLoader.load();
  if (!className) return;
  LocalRef system(env, env->FindClass("java/lang/System"));
  const jmethodID setProperty =
      system.get() ? env->GetStaticMethodID(system.as<jclass>(), "setProperty",
                                            "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;")
                   : nullptr;
  LocalRef key(env, setProperty ? env->NewStringUTF("java.system.class.loader") : nullptr);
  LocalRef value(env, key.get() ? env->NewStringUTF(className) : nullptr);
  if (value.get()) LocalRef(env, env->CallStaticObjectMethod(system.as<jclass>(), setProperty, key.get(), value.get()));
  checkException(env, true);
}

}  // namespace

void nameSystemClassLoaderAtStart(const char* className) { g_systemClassLoader.store(className); }

}  // namespace qov

// Exported by the link step (see platform/CMakeLists.txt). A runtime without
// the tool interface simply starts with its own system class loader.
extern "C" jint JNICALL Agent_OnLoad(JavaVM* vm, char*, void*) {
  jvmtiEnv* jvmti = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_0) != JNI_OK || !jvmti) return JNI_OK;
  jvmtiEventCallbacks callbacks{};
  callbacks.VMStart = qov::onVmStart;
  if (jvmti->SetEventCallbacks(&callbacks, jint(sizeof callbacks)) == JVMTI_ERROR_NONE) {
    jvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_VM_START, nullptr);
  }
  return JNI_OK;
}
