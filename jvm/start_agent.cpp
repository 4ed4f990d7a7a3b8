#include "jvm/start_agent.h"

#include <jvmti.h>

#include <cstring>

#include "base/text_buffer.h"
#include "jvm/jvm_host.h"
#include "jvm/local_ref.h"

namespace qov {
namespace {

// Set before the runtime is created, read by the runtime's threads after.
CStartAgentTasks g_tasks;
// The class signature the class-prepare event looks for ("La/b/C;").
CTextBuffer g_nativesSignature;

void setSystemClassLoaderProperty(JNIEnv* env, const char* className) {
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

// Whether the boot loader refused one of the classes it was given.
bool g_bootClassesRefused = false;

// Stops at the first class the runtime refuses, its error printed.
bool defineBootClasses(JNIEnv* env, const std::vector<CClassFile>& classes) {
  for (const CClassFile& file : classes) {
    LocalRef defined(env, env->DefineClass(file.internalName.c_str(), nullptr,
                                           reinterpret_cast<const jbyte*>(file.bytes.data()), jsize(file.bytes.size())));
    if (!defined.get()) {
      checkException(env, true);
      return false;
    }
  }
  return true;
}

// The start event comes after the runtime's own classes are set up (on Java
// 9 and later) and before it makes its system class loader. Classes prepared
// before it are the runtime's own, so the class-prepare event starts here.
void JNICALL onVmStart(jvmtiEnv* jvmti, JNIEnv* env) {
  jvmti->SetEventNotificationMode(JVMTI_DISABLE, JVMTI_EVENT_VM_START, nullptr);
  if (g_tasks.bindNatives) jvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_CLASS_PREPARE, nullptr);
  // With some of its classes refused, the loader would meet the rest as
  // another loader's: the runtime keeps its own.
  g_bootClassesRefused = g_tasks.bootClasses && !defineBootClasses(env, *g_tasks.bootClasses);
  if (g_tasks.systemClassLoader && !g_bootClassesRefused) setSystemClassLoaderProperty(env, g_tasks.systemClassLoader);
}

// A prepared class has run no code yet: its natives are bound before any
// call can reach them. One class is wanted; the event stops once it came.
void JNICALL onClassPrepare(jvmtiEnv* jvmti, JNIEnv* env, jthread, jclass cls) {
  char* signature = nullptr;
  if (jvmti->GetClassSignature(cls, &signature, nullptr) != JVMTI_ERROR_NONE || !signature) return;
  const bool wanted = std::strcmp(signature, g_nativesSignature.c_str()) == 0;
  jvmti->Deallocate(reinterpret_cast<unsigned char*>(signature));
  if (!wanted) return;
  jvmti->SetEventNotificationMode(JVMTI_DISABLE, JVMTI_EVENT_CLASS_PREPARE, nullptr);
  g_tasks.bindNatives(env, cls);
}

}  // namespace

bool bootClassesRefused() { return g_bootClassesRefused; }

void setStartAgentTasks(const CStartAgentTasks& tasks) {
  g_tasks = tasks;
  g_bootClassesRefused = false;
  g_nativesSignature = CTextBuffer();
  if (!tasks.nativesClass) return;
  g_nativesSignature = concat(concat(CTextBuffer("L"), internalClassName(tasks.nativesClass)), ";");
}

}  // namespace qov

// Exported by the link step (see platform/CMakeLists.txt). A runtime without
// the tool interface simply starts with its own system class loader.
extern "C" jint JNICALL Agent_OnLoad(JavaVM* vm, char*, void*) {
  jvmtiEnv* jvmti = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_0) != JNI_OK || !jvmti) return JNI_OK;
  jvmtiEventCallbacks callbacks{};
  callbacks.VMStart = qov::onVmStart;
  callbacks.ClassPrepare = qov::onClassPrepare;
  if (jvmti->SetEventCallbacks(&callbacks, jint(sizeof callbacks)) == JVMTI_ERROR_NONE) {
    jvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_VM_START, nullptr);
  }
  return JNI_OK;
}
