#include "jvm/main_method.h"

#include "base/text_buffer.h"
#include "base/trace.h"
#include "jvm/java_version.h"
#include "jvm/jvm_host.h"
#include "jvm/local_ref.h"

namespace qov {
namespace {

// java.lang.reflect.Modifier's bits.
constexpr jint kPublic = 0x0001;
constexpr jint kPrivate = 0x0002;
constexpr jint kStatic = 0x0008;
constexpr jint kAbstract = 0x0400;

// The runtimes' own finders of main, the newest first: each takes the class
// and answers the java.lang.reflect.Method its launcher calls (Java 25 on),
// or that method, null or NoSuchMethodException for none (21 to 24).
constexpr const char* kRuntimeFinders[] = {"jdk.internal.misc.MethodFinder", "jdk.internal.misc.MainMethodFinder"};

// A method without parameters of object that answers an int or a boolean;
// 0 with an exception pending when it fails.
jint callInt(JNIEnv* env, jobject object, const char* name) {
  LocalRef cls(env, env->GetObjectClass(object));
  const jmethodID method = env->GetMethodID(cls.as<jclass>(), name, "()I");
  return succeeded(env, method) ? env->CallIntMethod(object, method) : 0;
}

bool callBoolean(JNIEnv* env, jobject object, const char* name) {
  LocalRef cls(env, env->GetObjectClass(object));
  const jmethodID method = env->GetMethodID(cls.as<jclass>(), name, "()Z");
  return succeeded(env, method) && env->CallBooleanMethod(object, method);
}

// A Class[] of no element or of one, or null with an exception pending.
jobjectArray classArray(JNIEnv* env, jclass element) {
  LocalRef classClass(env, env->FindClass("java/lang/Class"));
  return succeeded(env, classClass.get()) ? env->NewObjectArray(element ? 1 : 0, classClass.as<jclass>(), element)
                                          : nullptr;
}

// The main method the runtime's launcher would call: its finder's answer
// where it has one, else Class.getMethod("main", String[].class) as
// launchers before Java 21 ask. Null, with or without an exception pending,
// for none.
jobject runtimeChoice(JNIEnv* env, jclass cls) {
  for (const char* name : kRuntimeFinders) {
    LocalRef finder(env, findRuntimeClass(env, name));
    const jmethodID find = finder.get() ? env->GetStaticMethodID(finder.as<jclass>(), "findMainMethod",
                                                                 "(Ljava/lang/Class;)Ljava/lang/reflect/Method;")
                                        : nullptr;
    if (succeeded(env, find)) return env->CallStaticObjectMethod(finder.as<jclass>(), find, cls);
    env->ExceptionClear();  // not this runtime's
  }
  LocalRef classClass(env, env->GetObjectClass(cls));
  const jmethodID getMethod = env->GetMethodID(classClass.as<jclass>(), "getMethod",
                                               "(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method;");
  LocalRef name(env, succeeded(env, getMethod) ? env->NewStringUTF("main") : nullptr);
  LocalRef stringArray(env, succeeded(env, name.get()) ? env->FindClass("[Ljava/lang/String;") : nullptr);
  LocalRef parameters(env, succeeded(env, stringArray.get()) ? classArray(env, stringArray.as<jclass>()) : nullptr);
  return succeeded(env, parameters.get()) ? env->CallObjectMethod(cls, getMethod, name.get(), parameters.get())
                                          : nullptr;
}

bool returnsVoid(JNIEnv* env, jobject method) {
  LocalRef methodClass(env, env->GetObjectClass(method));
  const jmethodID getReturnType = env->GetMethodID(methodClass.as<jclass>(), "getReturnType", "()Ljava/lang/Class;");
  LocalRef returned(env, succeeded(env, getReturnType) ? env->CallObjectMethod(method, getReturnType) : nullptr);
  LocalRef voidClass(env, succeeded(env, returned.get()) ? env->FindClass("java/lang/Void") : nullptr);
  const jfieldID type = succeeded(env, voidClass.get())
                            ? env->GetStaticFieldID(voidClass.as<jclass>(), "TYPE", "Ljava/lang/Class;")
                            : nullptr;
  LocalRef voidType(env, succeeded(env, type) ? env->GetStaticObjectField(voidClass.as<jclass>(), type) : nullptr);
  return succeeded(env, voidType.get()) && env->IsSameObject(returned.get(), voidType.get());
}

// Whether the runtime's launcher calls a main other than the public static
// main(String[]): from Java 25 on, and on 21 to 24 as a preview feature.
bool newFormsAllowed(JNIEnv* env) {
  CTextBuffer version;
  if (!querySystemProperty(env, kJavaVersionProperty, version)) return false;
  const int32_t feature = parseJavaVersion(version.c_str()).major;
  if (feature < 21 || feature >= 25) return feature >= 25;
  LocalRef preview(env, findRuntimeClass(env, "jdk.internal.misc.PreviewFeatures"));
  const jmethodID isEnabled = preview.get() ? env->GetStaticMethodID(preview.as<jclass>(), "isEnabled", "()Z") : nullptr;
  const bool enabled = succeeded(env, isEnabled) && env->CallStaticBooleanMethod(preview.as<jclass>(), isEnabled);
  checkException(env, false);
  return enabled;
}

// The constructor java makes the object of an instance main with; null,
// no exception pending, for a class java refuses to make one of.
jmethodID instanceConstructor(JNIEnv* env, jclass cls) {
  const jint modifiers = callInt(env, cls, "getModifiers");
  const bool inner = !env->ExceptionCheck() && callBoolean(env, cls, "isMemberClass") && !(modifiers & kStatic);
  if (checkException(env, false) || (modifiers & kAbstract) || inner) return nullptr;
  LocalRef classClass(env, env->GetObjectClass(cls));
  const jmethodID getDeclaredConstructor = env->GetMethodID(
      classClass.as<jclass>(), "getDeclaredConstructor", "([Ljava/lang/Class;)Ljava/lang/reflect/Constructor;");
  LocalRef none(env, succeeded(env, getDeclaredConstructor) ? classArray(env, nullptr) : nullptr);
  LocalRef constructor(
      env, succeeded(env, none.get()) ? env->CallObjectMethod(cls, getDeclaredConstructor, none.get()) : nullptr);
  const bool callable =
      succeeded(env, constructor.get()) && !(callInt(env, constructor.get(), "getModifiers") & kPrivate);
  if (checkException(env, false) || !callable) return nullptr;
  return env->FromReflectedMethod(constructor.get());
}

}  // namespace

MainLookup findMainMethod(JNIEnv* env, jclass cls, MainMethod& main) {
  LocalRef method(env, runtimeChoice(env, cls));
  if (!succeeded(env, method.get())) {
    // What the search threw (a class that a method's parameters name is
    // missing) is the application's failure, as under java; "none" is not.
    if (!env->ExceptionCheck()) return MainLookup::Missing;
    if (!pendingExceptionIs(env, "java/lang/NoSuchMethodException")) return MainLookup::Threw;
    env->ExceptionClear();
    return MainLookup::Missing;
  }
  const jint modifiers = callInt(env, method.get(), "getModifiers");
  main.isStatic = (modifiers & kStatic) != 0;
  main.takesArguments = !env->ExceptionCheck() && callInt(env, method.get(), "getParameterCount") == 1;
  if (env->ExceptionCheck()) return MainLookup::Threw;
  if ((modifiers & kPrivate) || !returnsVoid(env, method.get())) {
    checkException(env, false);
    return MainLookup::Missing;
  }
  const bool classic = main.isStatic && (modifiers & kPublic) && main.takesArguments;
  if (!classic && !newFormsAllowed(env)) {
    trace(1, "main: %s main%s is not called by this runtime without preview features",
          main.isStatic ? "a static" : "an instance", main.takesArguments ? "(String[])" : "()");
    return MainLookup::Missing;
  }
  if (!main.isStatic && !(main.constructor = instanceConstructor(env, cls))) {
    trace(1, "main: an instance main, but no object of the class can be made without parameters");
    return MainLookup::Missing;
  }
  main.id = env->FromReflectedMethod(method.get());
  if (!succeeded(env, main.id)) return MainLookup::Threw;
  trace(1, "main: %s main%s", main.isStatic ? "static" : "instance", main.takesArguments ? "(String[])" : "()");
  return MainLookup::Found;
}

}  // namespace qov
