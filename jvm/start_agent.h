// The launcher as its runtime's agent, for the moments only an agent sees
// while the runtime starts:
// - it names the system class loader once the runtime has mapped its shared
//   class archive. Given as the option -Djava.system.class.loader, the name
//   would switch the archive's application classes off, with a warning at
//   every start; set as the property just before the runtime makes its
//   system class loader, it does not. (Java 8 starts the agent before its
//   own classes can run, and has no such archive: there the option is given.)
//   Just before, it has the boot loader define that loader's classes, which
//   the runtime then neither verifies nor looks for on the class path.
// - it binds the natives of a class before any code, a user's agent
//   included, can call them: as it has the boot loader define the class, or
//   else as soon as the runtime has prepared it.
// The executable exports Agent_OnLoad, and the option -agentpath:EXECUTABLE
// makes the runtime call it.
#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qov {

// A class file to define: the class's name as class files write it
// ("a/b/C"), and its bytes.
struct CClassFile {
  std::string internalName;
  std::vector<uint8_t> bytes;
};

// Binds the natives of a class (RegisterNatives); false, with the runtime's
// error pending, when it cannot.
using NativesBinder = bool (*)(JNIEnv* env, jclass cls);

// What the agent does for the runtime starting next. The texts must outlive
// the start.
struct CStartAgentTasks {
  // The class to make the system class loader as the runtime starts; null
  // for none.
  const char* systemClassLoader = nullptr;
  // The class whose natives to bind ("a.b.C"), and how; null for none.
  const char* nativesClass = nullptr;
  NativesBinder bindNatives = nullptr;
  // Classes for the boot loader to define before the system class loader
  // is made, each after the classes it names; null for none. The runtime
  // trusts the boot loader's classes as its own and verifies none of them,
  // and every class loader asks the boot loader first.
  const std::vector<CClassFile>* bootClasses = nullptr;
};

void setStartAgentTasks(const CStartAgentTasks& tasks);

// Whether the runtime started last refused one of the boot classes it was
// given; then it has its own system class loader.
bool bootClassesRefused();

}  // namespace qov
