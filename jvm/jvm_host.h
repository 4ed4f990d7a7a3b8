// The launcher's handle on the Java runtime: the option list, the runtime
// library loaded by path, the virtual machine created in-process, and the
// call of the application's main method.
#pragma once

#include <jni.h>

#include <cstdint>

#include "base/string_list.h"
#include "base/text_buffer.h"
#include "platform/dynamic_library.h"

namespace qov {

// If an exception is pending on env: let the VM print it when describe is
// set, clear it and return true. Otherwise false.
bool checkException(JNIEnv* env, bool describe);

// The system property name of the VM env belongs to, converted into out.
// False when it cannot be asked for; out is left alone when the property is
// not set.
bool querySystemProperty(JNIEnv* env, const char* name, CTextBuffer& out);

// True when the pending exception is an instance of className; the exception
// stays pending either way.
bool pendingExceptionIs(JNIEnv* env, const char* className);

class CJvmHost {
public:
  CJvmHost() = default;
  ~CJvmHost();
  CJvmHost(const CJvmHost&) = delete;
  CJvmHost& operator=(const CJvmHost&) = delete;

  void addOption(const char* text);
  // The value of the last option given so far that begins with prefix (the
  // runtime takes the last of a property's options); null when none does.
  const char* optionValue(const char* prefix) const;
  // Takes every option that begins with prefix out of the list: options for
  // the launcher itself, which the VM does not know.
  void removeOptions(const char* prefix);
  // Has the VM about to be created make className its system class loader,
  // through the executable at agentPath as the runtime's agent (see
  // jvm/start_agent.h), or through the option where the path cannot be
  // given to the runtime as an agent.
  void nameSystemClassLoader(const char* agentPath, const char* className);
  const CStringList& options() const { return m_options; }

  // Loads the runtime library and creates the VM with the options collected
  // so far, which are released once the creation was attempted. Returns a
  // launch status: 0, 1 (nothing found or not loadable), 2 (no
  // JNI_CreateJavaVM), 4 (failed).
  int32_t createVm(const char* libraryPath);

  // The VM's system property name ("java.vm.version") into out; false when
  // it could not be asked. A property the VM does not have leaves out as it was.
  bool querySystemProperty(const char* name, CTextBuffer& out);

  // Loads the main class through the support class loader (the system
  // class loader when the runtime made it one), calls its main with the
  // arguments and returns a launch status (0, 7 or 8). mainThrew tells
  // whether an exception escaped main or the class's initialiser; it stays
  // pending until shutdown.
  int32_t runMainClass(const char* className, int32_t argc, char** argv, bool& mainThrew);
  jclass loadClassThroughLoader(const char* className);
  jclass findClassDirect(const char* className);
  void installContextClassLoader(jobject loader);

  // Defines a class in the system class loader from its class file (its
  // name with '/' between the parts). False, the runtime's error printed,
  // when it cannot be defined.
  bool defineSystemClass(const char* internalName, const uint8_t* bytes, int32_t length);

  // Ends the main thread, destroys the VM (waiting for the application's
  // non-daemon threads) and frees the library. Safe to call any number of times.
  void shutdown();

private:
  jobject systemClassLoader();

  CStringList m_options;
  platform::LibraryHandle m_jvmLibrary = nullptr;
  JavaVM* m_javaVm = nullptr;
  JNIEnv* m_jniEnv = nullptr;
};

}  // namespace qov
