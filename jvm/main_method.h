// The application's main method, chosen as the runtime's own launcher
// chooses it on that runtime's version.
#pragma once

#include <jni.h>

namespace qov {

struct MainMethod {
  jmethodID id = nullptr;
  // A static main is called on the class; an instance main on a new object,
  // made by the class's constructor without parameters.
  bool isStatic = true;
  jmethodID constructor = nullptr;
  bool takesArguments = true;  // main(String[]), else main()
};

enum class MainLookup {
  Found,
  Missing,  // none the runtime's own launcher would call
  Threw,    // looking failed with an exception, left pending: the application's failure
};

// Finds main in cls: where the runtime has a finder of its own (Java 21
// on), the method it finds, which since Java 25 may be an instance method or
// one without parameters, and on 21 to 24 only with preview features
// enabled; on earlier runtimes the public static main(String[]). An instance
// main needs a class that can be made as java makes it: not abstract, not an
// inner class, with a constructor without parameters that is not private.
MainLookup findMainMethod(JNIEnv* env, jclass cls, MainMethod& main);

}  // namespace qov
