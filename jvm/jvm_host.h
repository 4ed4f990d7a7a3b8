// The launcher's handle on the Java runtime: the option list, the runtime
// library loaded by path, the virtual machine created in-process, and the
// call of the application's main method.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/string_list.h"
#include "base/text_buffer.h"
#include "jvm/start_agent.h"
#include "platform/dynamic_library.h"

namespace qov {

// If an exception is pending on env: let the VM print it when describe is
// set, clear it and return true. Otherwise false.
bool checkException(JNIEnv* env, bool describe);

// The runtime's own class of that name ("jdk.internal.misc.VM"), asked of
// the boot loader alone; null, no exception pending, for none. FindClass
// would ask the system class loader, whose miss searches the whole package.
jclass findRuntimeClass(JNIEnv* env, const char* className);

// Whether the JNI call that gave result succeeded: no exception pending and
// a result. Asked between two calls, as the runtime's JNI checks require.
inline bool succeeded(JNIEnv* env, const void* result) { return !env->ExceptionCheck() && result; }

// The system property name of the VM env belongs to, converted into out.
// False when it cannot be asked for; out is left alone when the property is
// not set.
[[nodiscard]] bool querySystemProperty(JNIEnv* env, const char* name, CTextBuffer& out);

// True when the pending exception is an instance of className; the exception
// stays pending either way.
bool pendingExceptionIs(JNIEnv* env, const char* className);

// The dotted name of a class ("a.b.C") in the form JNI and class files
// write it ("a/b/C").
CTextBuffer internalClassName(const char* className);

class CJvmHost {
public:
  CJvmHost() = default;
  ~CJvmHost();
  CJvmHost(const CJvmHost&) = delete;
  CJvmHost& operator=(const CJvmHost&) = delete;

  // Loads the runtime library by path and reads what it tells before a VM
  // exists. Returns a launch status (jvm/launch_status.h): kSuccess,
  // kRuntimeNotFoundOrNotLoadable or kRuntimeInvalid (no JNI_CreateJavaVM).
  // The library stays loaded for the life of the
  // process, as under java: a runtime cannot be unloaded.
  int32_t loadRuntime(const char* libraryPath);
  // The stack size in bytes the loaded runtime gives its threads by default;
  // 0 when it leaves that to the system.
  size_t defaultStackSize() const { return m_defaultStackSize; }

  void addOption(const char* text);
  const CStringList& options() const { return m_options; }
  // Takes every option that begins with prefix out of the list: options for
  // the launcher itself, which the VM does not know.
  void removeOptions(const char* prefix);
  // The support loader: the class className ("a.b.C"), whose natives
  // bindNatives binds when the launcher first asks for the loader
  // (loadClassThroughLoader), and at its preparation where the runtime has
  // the launcher as its agent.
  void useSupportLoader(const char* className, NativesBinder bindNatives) {
    m_loaderClass.assign(className);
    m_bindNatives = bindNatives;
  }
  // Has the VM about to be created make the support loader its system class
  // loader, its natives bound before any of them can be called. Through the
  // executable at agentPath as the runtime's agent (see jvm/start_agent.h)
  // where the options allow one; otherwise through the option alone, and
  // the natives are bound once the VM is created. Where the agent names the
  // loader as the runtime starts, it first has the boot loader define the
  // classes readSupportClasses gives, asked then alone; when it cannot give
  // them all, the class path serves them.
  using ClassFileReader = std::function<bool(std::vector<CClassFile>& files)>;
  void nameSystemClassLoader(const char* agentPath, const ClassFileReader& readSupportClasses);

  // Creates the VM with the options collected so far, which are released
  // once the creation was attempted. Returns a launch status: kSuccess or
  // kVmCreationFailed. Needs the runtime loaded.
  int32_t createVm();

  // The VM's system property name ("java.vm.version") into out; false when
  // it could not be asked. A property the VM does not have leaves out as it was.
  [[nodiscard]] bool querySystemProperty(const char* name, CTextBuffer& out);

  // Which loader the main class is asked of: the support class loader (the
  // system class loader when the runtime made it one, else a new one), or
  // the system class loader alone, the runtime's own.
  enum class MainLoader { Support, System };
  // Loads the main class through loader, calls its main with the arguments
  // and returns a launch status: kSuccess, kMainClassNotFound (also for an
  // empty name) or kMainMethodMissing. mainThrew tells whether an
  // exception escaped main or the class's initialiser; it stays pending
  // until shutdown.
  int32_t runMainClass(const char* className, MainLoader loader, int32_t argc, char** argv, bool& mainThrew);
  jclass loadClassThroughLoader(const char* className);
  jclass findClassDirect(const char* className);
  void installContextClassLoader(jobject loader);

  // Defines a class in the system class loader from its class file (its
  // name with '/' between the parts). False, the runtime's error printed,
  // when it cannot be defined.
  [[nodiscard]] bool defineSystemClass(const char* internalName, const uint8_t* bytes, int32_t length);

  // Ends the calling thread's part in the VM and destroys the VM, waiting
  // for the application's non-daemon threads; called on the thread that
  // created it. Safe to call any number of times.
  void shutdown();

private:
  jobject systemClassLoader();

  CStringList m_options;
  platform::LibraryHandle m_jvmLibrary = nullptr;
  void* m_createJavaVm = nullptr;
  bool m_java9OrLater = true;  // the runtime knows JNI_VERSION_9 (one that cannot be asked counts)
  size_t m_defaultStackSize = 0;
  CTextBuffer m_loaderClass;
  NativesBinder m_bindNatives = nullptr;
  std::vector<CClassFile> m_bootClasses;  // read by the agent as the runtime starts
  JavaVM* m_javaVm = nullptr;
  JNIEnv* m_jniEnv = nullptr;
};

}  // namespace qov
