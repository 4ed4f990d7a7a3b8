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
// The class whose natives to bind, by its internal name ("a/b/C") and by
// the signature the class-prepare event gives ("La/b/C;").
CTextBuffer g_nativesName;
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

// Defines the classes in order and binds the natives of the one that has
// them. Stops at the first class the runtime refuses or whose natives it
// will not bind, its error printed, and returns false.
bool defineBootClasses(JNIEnv* env, const std::vector<CClassFile>& classes) {
  for (const CClassFile& file : classes) {
    LocalRef defined(env, env->DefineClass(file.internalName.c_str(), nullptr,
                                           reinterpret_cast<const jbyte*>(file.bytes.data()), jsize(file.bytes.size())));
    const bool hasNatives = g_tasks.bindNatives && std::strcmp(file.internalName.c_str(), g_nativesName.c_str()) == 0;
    if (!defined.get() || (hasNatives && !g_tasks.bindNatives(env, defined.as<jclass>()))) {
      checkException(env, true);
      return false;
    }
  }
  return true;
}

// The start event comes after the runtime's own classes are set up (on Java
// 9 and later) and before it makes its system class loader.
void JNICALL onVmStart(jvmtiEnv*, JNIEnv* env) {
  // With some of its classes refused, the loader would meet the rest as
  // another loader's: the runtime keeps its own.
  g_bootClassesRefused = g_tasks.bootClasses && !defineBootClasses(env, *g_tasks.bootClasses);
  if (g_tasks.systemClassLoader && !g_bootClassesRefused) setSystemClassLoaderProperty(env, g_tasks.systemClassLoader);
}

// A prepared class has run no code yet: its natives are bound before any
// call can reach them.
void JNICALL onClassPrepare(jvmtiEnv* jvmti, JNIEnv* env, jthread, jclass cls) {
  char* signature = nullptr;
  if (jvmti->GetClassSignature(cls, &signature, nullptr) != JVMTI_ERROR_NONE || !signature) return;
  const bool wanted = std::strcmp(signature, g_nativesSignature.c_str()) == 0;
  jvmti->Deallocate(reinterpret_cast<unsigned char*>(signature));
  if (wanted) g_tasks.bindNatives(env, cls);
}

// The runtime made its system class loader before it is initialised, and
// the wanted class with it; events can be switched off from here on.
void JNICALL onVmInit(jvmtiEnv* jvmti, JNIEnv*, jthread) {
  jvmti->SetEventNotificationMode(JVMTI_DISABLE, JVMTI_EVENT_CLASS_PREPARE, nullptr);
  jvmti->SetEventNotificationMode(JVMTI_DISABLE, JVMTI_EVENT_VM_INIT, nullptr);
}

}  // namespace

bool bootClassesRefused() { return g_bootClassesRefused; }

void setStartAgentTasks(const CStartAgentTasks& tasks) {
  g_tasks = tasks;
  g_bootClassesRefused = false;
  g_nativesName = CTextBuffer();
  g_nativesSignature = CTextBuffer();
  if (!tasks.nativesClass) return;
  g_nativesName = internalClassName(tasks.nativesClass);
  g_nativesSignature = concat(concat(CTextBuffer("L"), g_nativesName), ";");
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
  callbacks.VMInit = qov::onVmInit;
  if (jvmti->SetEventCallbacks(&callbacks, jint(sizeof callbacks)) == JVMTI_ERROR_NONE) {
    jvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_VM_START, nullptr);
    // A class the class path serves has its natives bound as it is
    // prepared. The tool interface lets events be switched on and off only
    // now and once the runtime is initialised, so the event also meets the
    // runtime's own classes.
    const qov::CStartAgentTasks& tasks = qov::g_tasks;
    if (tasks.bindNatives && !tasks.bootClasses) {
      jvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_CLASS_PREPARE, nullptr);
      jvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_VM_INIT, nullptr);
    }
  }
  return JNI_OK;
}
