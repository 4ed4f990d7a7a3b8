#include "jvm/jvm_host.h"

#include <cstring>
#include <utility>
#include <vector>

#include "base/trace.h"
#include "jvm/launch_status.h"
#include "jvm/local_ref.h"
#include "jvm/main_method.h"
#include "jvm/module_services.h"
#include "jvm/start_agent.h"
#include "jvm/vm_options.h"

namespace qov {
namespace {

using CreateJavaVmFunction = jint(JNICALL*)(JavaVM**, void**, void*);
using DefaultInitArgsFunction = jint(JNICALL*)(void*);

// The arguments of the first JNI version. Runtimes no longer start from
// them, but asked for their defaults in this form they still give the
// stack size of their threads, in javaStackSize.
struct Jdk11InitArgs {
  jint version;
  char** properties;
  jint checkSource;
  jint nativeStackSize;
  jint javaStackSize;
  jint minHeapSize;
  jint maxHeapSize;
  jint verifyMode;
  char* classpath;
  void* vfprintf;
  void* exit;
  void* abort;
  jint enableClassGC;
  jint enableVerboseGC;
  jint disableAsyncGC;
  jint verbose;
  jboolean debugging;
  jint debugPort;
};

constexpr char kAgentOptionPrefix[] = "-agentpath:";
constexpr char kSystemClassLoaderOption[] = "-Djava.system.class.loader=";

}  // namespace

CTextBuffer internalClassName(const char* className) {
  CTextBuffer name(className);
  for (char& c : name) {
    if (c == '.') c = '/';
  }
  return name;
}

bool pendingExceptionIs(JNIEnv* env, const char* className) {
  LocalRef thrown(env, env->ExceptionOccurred());
  if (!thrown.get()) return false;
  env->ExceptionClear();
  LocalRef wanted(env, env->FindClass(className));
  const bool is = wanted.get() && env->IsInstanceOf(thrown.get(), wanted.as<jclass>());
  env->ExceptionClear();  // a failed FindClass leaves its own error
  env->Throw(thrown.as<jthrowable>());
  return is;
}

jclass findRuntimeClass(JNIEnv* env, const char* className) {
  LocalRef classClass(env, env->FindClass("java/lang/Class"));
  const jmethodID forName =
      succeeded(env, classClass.get())
          ? env->GetStaticMethodID(classClass.as<jclass>(), "forName",
                                   "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;")
          : nullptr;
  LocalRef name(env, succeeded(env, forName) ? env->NewStringUTF(className) : nullptr);
  jobject found = succeeded(env, name.get())
                      ? env->CallStaticObjectMethod(classClass.as<jclass>(), forName, name.get(), JNI_FALSE, nullptr)
                      : nullptr;
  if (checkException(env, false)) return nullptr;
  return static_cast<jclass>(found);
}

bool checkException(JNIEnv* env, bool describe) {
  if (!env->ExceptionCheck()) return false;
  if (describe) env->ExceptionDescribe();
  env->ExceptionClear();
  return true;
}

CJvmHost::~CJvmHost() {
  shutdown();
  m_options.release();
}

void CJvmHost::addOption(const char* text) { m_options.add(text); }

void CJvmHost::removeOptions(const char* prefix) {
  const size_t length = std::strlen(prefix);
  CStringList kept;
  for (int32_t i = 0; i < m_options.count(); ++i) {
    if (std::strncmp(m_options.at(i), prefix, length) != 0) kept.add(m_options.at(i));
  }
  m_options = std::move(kept);
}

int32_t CJvmHost::loadRuntime(const char* libraryPath) {
  m_jvmLibrary = platform::loadLibrary(libraryPath);
  if (!m_jvmLibrary) {
    // An empty path is the search's "none found", traced there.
    if (libraryPath && *libraryPath) trace(1, "runtime %s: cannot be loaded", libraryPath);
    return status::kRuntimeNotFoundOrNotLoadable;
  }
  m_createJavaVm = platform::findSymbol(m_jvmLibrary, "JNI_CreateJavaVM");
  if (!m_createJavaVm) {
    trace(1, "runtime %s: loaded, but has no JNI_CreateJavaVM", libraryPath);
    return status::kRuntimeInvalid;
  }
  // Java 8 refuses the arguments of JNI_VERSION_9; the version-1.1 form
  // brings back the default thread stack size.
  if (auto defaults = reinterpret_cast<DefaultInitArgsFunction>(
          platform::findSymbol(m_jvmLibrary, "JNI_GetDefaultJavaVMInitArgs"))) {
    JavaVMInitArgs current{};
    current.version = JNI_VERSION_9;
    m_java9OrLater = defaults(&current) == JNI_OK;
    Jdk11InitArgs first{};
    first.version = JNI_VERSION_1_1;
    defaults(&first);
    m_defaultStackSize = first.javaStackSize > 0 ? size_t(first.javaStackSize) : 0;
  }
  trace(1, "runtime %s: loaded", libraryPath);
  trace(1, "runtime: Java %s, threads' stack %zu bytes by default", m_java9OrLater ? "9 or later" : "8 or earlier",
        m_defaultStackSize);
  return status::kSuccess;
}

void CJvmHost::nameSystemClassLoader(const char* agentPath, const ClassFileReader& readSupportClasses) {
  const char* className = m_loaderClass.c_str();
  // A run that writes the runtime's base archive runs no application.
  if (dumpsInsteadOfRunning(m_options)) return;
  // "-agentpath:PATH=OPTIONS": a path with '=' in it cannot be given, and
  // runtimes refuse to write a class-data archive while a native agent runs.
  const bool agent = !std::strchr(agentPath, '=') && !dumpsClassData(m_options);
  // Java 8 runs no code at the agent's start; with an archive of the
  // application's own, only the option keeps the runtime from serving
  // archived classes as its own application class loader's.
  const bool byOption = !agent || !m_java9OrLater || usesClassDataArchive(m_options);
  trace(1, "the system class loader named %s", byOption ? "by option" : "as the runtime starts");
  if (byOption) addOption(concat(CTextBuffer(kSystemClassLoaderOption), className).c_str());
  if (!agent) return;
  CStartAgentTasks tasks;
  tasks.systemClassLoader = byOption ? nullptr : className;
  tasks.nativesClass = className;
  tasks.bindNatives = m_bindNatives;
  if (!byOption && readSupportClasses(m_bootClasses)) {
    tasks.bootClasses = &m_bootClasses;
    trace(1, "the support classes defined by the boot loader as the runtime starts");
  }
  setStartAgentTasks(tasks);
  addOption(concat(CTextBuffer(kAgentOptionPrefix), agentPath).c_str());
}

int32_t CJvmHost::createVm() {
  std::vector<JavaVMOption> options(size_t(m_options.count()));
  for (int32_t i = 0; i < m_options.count(); ++i) {
    trace(1, "VM option %s", m_options.at(i));
    options[size_t(i)].optionString = const_cast<char*>(m_options.at(i));
    options[size_t(i)].extraInfo = nullptr;
  }
  JavaVMInitArgs args;
  args.version = JNI_VERSION_1_2;
  args.nOptions = jint(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_TRUE;
  const auto create = reinterpret_cast<CreateJavaVmFunction>(m_createJavaVm);
  const jint result = create(&m_javaVm, reinterpret_cast<void**>(&m_jniEnv), &args);
  m_options.release();
  if (result != 0) {
    trace(1, "JNI_CreateJavaVM failed with %d", int(result));
    m_javaVm = nullptr;
    m_jniEnv = nullptr;
    return status::kVmCreationFailed;
  }
  trace(1, "virtual machine created");
  return status::kSuccess;
}

bool CJvmHost::querySystemProperty(const char* name, CTextBuffer& out) {
  return m_jniEnv && qov::querySystemProperty(m_jniEnv, name, out);
}

bool querySystemProperty(JNIEnv* env, const char* name, CTextBuffer& out) {
  LocalRef system(env, env->FindClass("java/lang/System"));
  if (!system.get()) {
    checkException(env, false);
    return false;
  }
  const jmethodID getProperty =
      env->GetStaticMethodID(system.as<jclass>(), "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  if (!getProperty) {
    checkException(env, false);
    return false;
  }
  LocalRef key(env, env->NewStringUTF(name));
  if (!key.get()) {
    checkException(env, false);
    return false;
  }
  LocalRef value(env, env->CallStaticObjectMethod(system.as<jclass>(), getProperty, key.get()));
  if (!env->ExceptionCheck() && value.get()) {
    const jstring text = value.as<jstring>();
    const jchar* units = env->GetStringChars(text, nullptr);
    if (units) {
      out.assignFromWide(reinterpret_cast<const char16_t*>(units), env->GetStringLength(text));
      env->ReleaseStringChars(text, units);
    }
  }
  checkException(env, false);
  return true;
}

int32_t CJvmHost::runMainClass(const char* className, MainLoader loader, int32_t argc, char** argv,
                               bool& mainThrew) {
  JNIEnv* env = m_jniEnv;
  mainThrew = false;
  // No class has an empty name: the message says all there is to say, where
  // the runtime would add an exception about a class without a name.
  if (*className == '\0') return status::kMainClassNotFound;
  // FindClass on a thread that runs no Java code asks the system class loader.
  jclass found = loader == MainLoader::Support ? loadClassThroughLoader(className) : nullptr;
  if (!found) found = findClassDirect(className);
  LocalRef cls(env, found);
  if (!found) {
    checkException(env, true);
    return status::kMainClassNotFound;
  }
  // Looking for main initialises nothing: the class's static initialiser
  // runs with the call, and what it throws is the application's own
  // failure, which the thread reports on detaching, as java does.
  MainMethod main;
  const MainLookup lookup = findMainMethod(env, found, main);
  if (lookup != MainLookup::Found) {
    mainThrew = lookup == MainLookup::Threw;
    return mainThrew ? status::kSuccess : status::kMainMethodMissing;
  }
  LocalRef stringClass(env, env->FindClass("java/lang/String"));
  LocalRef array(env, stringClass.get() ? env->NewObjectArray(argc, stringClass.as<jclass>(), nullptr) : nullptr);
  CWideTextBuffer wide;
  for (int32_t i = 0; i < argc && array.get(); ++i) {
    wide.assignFromMultiByte(argv[i], -1);
    LocalRef argument(env, env->NewString(reinterpret_cast<const jchar*>(wide.data()), countToZero(wide.data())));
    if (!argument.get()) break;
    env->SetObjectArrayElement(array.as<jobjectArray>(), i, argument.get());
  }
  // Without its arguments (the VM ran out of memory) main is not called; the
  // run ends as if main had thrown. An instance main is called on an object
  // made as java makes it.
  jvalue arguments[1];
  arguments[0].l = array.get();
  if (array.get() && !env->ExceptionCheck()) {
    if (main.isStatic) {
      env->CallStaticVoidMethodA(found, main.id, arguments);
    } else {
      LocalRef instance(env, env->NewObject(found, main.constructor));
      if (succeeded(env, instance.get())) env->CallVoidMethodA(instance.get(), main.id, arguments);
    }
  }
  // An exception that escaped main stays pending until shutdown detaches
  // this thread, which hands it to the thread's uncaught-exception handler.
  mainThrew = env->ExceptionCheck();
  return status::kSuccess;
}

// Through the support loader that the runtime made the system class loader,
// or else through a new one, made the thread's context class loader.
jclass CJvmHost::loadClassThroughLoader(const char* className) {
  JNIEnv* env = m_jniEnv;
  // Every failure on this route is silent: the direct route reports instead.
  auto fail = [env]() -> jclass {
    checkException(env, false);
    return nullptr;
  };
  LocalRef loaderClass(env, env->FindClass(internalClassName(m_loaderClass.c_str()).c_str()));
  if (!loaderClass.get()) return fail();
  // Bound again where the agent bound them already: the same functions.
  if (m_bindNatives && !m_bindNatives(env, loaderClass.as<jclass>())) return fail();
  const jmethodID loadClass =
      env->GetMethodID(loaderClass.as<jclass>(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
  if (!loadClass) return fail();
  LocalRef loader(env, systemClassLoader());
  if (!loader.get() || !env->IsInstanceOf(loader.get(), loaderClass.as<jclass>())) {
    LocalRef classClass(env, env->GetObjectClass(loaderClass.get()));
    const jmethodID newInstance =
        classClass.get() ? env->GetMethodID(classClass.as<jclass>(), "newInstance", "()Ljava/lang/Object;") : nullptr;
    if (!newInstance) return fail();
    loader.reset(env->CallObjectMethod(loaderClass.get(), newInstance));
    if (env->ExceptionCheck() || !loader.get()) return fail();
    installContextClassLoader(loader.get());
  } else {
    // The runtime made it the system class loader, in its application
    // class loader's place; the loader asks that one first. The loader
    // names the packaged jars in java.class.path.
    const jfieldID first = env->GetFieldID(loaderClass.as<jclass>(), "first", "Ljava/lang/ClassLoader;");
    LocalRef applicationLoader(env, succeeded(env, first) ? env->GetObjectField(loader.get(), first) : nullptr);
    if (succeeded(env, applicationLoader.get())) shareModuleServices(env, loader.get(), applicationLoader.get());
    checkException(env, false);
    const jmethodID publishClassPath = env->GetMethodID(loaderClass.as<jclass>(), "publishClassPath", "()V");
    if (succeeded(env, publishClassPath)) env->CallVoidMethod(loader.get(), publishClassPath);
    checkException(env, true);
  }
  LocalRef name(env, env->NewStringUTF(className));
  if (!name.get()) return fail();
  jobject cls = env->CallObjectMethod(loader.get(), loadClass, name.get());
  if (env->ExceptionCheck() || !cls) return fail();
  return static_cast<jclass>(cls);
}

jobject CJvmHost::systemClassLoader() {
  JNIEnv* env = m_jniEnv;
  LocalRef loaderClass(env, env->FindClass("java/lang/ClassLoader"));
  const jmethodID get = loaderClass.get() ? env->GetStaticMethodID(loaderClass.as<jclass>(), "getSystemClassLoader",
                                                                   "()Ljava/lang/ClassLoader;")
                                          : nullptr;
  jobject loader = get ? env->CallStaticObjectMethod(loaderClass.as<jclass>(), get) : nullptr;
  checkException(env, false);
  return loader;
}

bool CJvmHost::defineSystemClass(const char* internalName, const uint8_t* bytes, int32_t length) {
  JNIEnv* env = m_jniEnv;
  LocalRef loader(env, systemClassLoader());
  LocalRef defined(env, loader.get() ? env->DefineClass(internalName, loader.get(),
                                                       reinterpret_cast<const jbyte*>(bytes), jsize(length))
                                     : nullptr);
  if (defined.get()) return true;
  checkException(env, true);
  return false;
}

jclass CJvmHost::findClassDirect(const char* className) {
  JNIEnv* env = m_jniEnv;
  jclass cls = env->FindClass(internalClassName(className).c_str());
  if (!cls) checkException(env, true);
  return cls;
}

void CJvmHost::installContextClassLoader(jobject loader) {
  JNIEnv* env = m_jniEnv;
  LocalRef threadClass(env, env->FindClass("java/lang/Thread"));
  if (!threadClass.get()) {
    checkException(env, false);
    return;
  }
  const jclass thread = threadClass.as<jclass>();
  const jmethodID currentThread = env->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;");
  const jmethodID setContextClassLoader =
      currentThread ? env->GetMethodID(thread, "setContextClassLoader", "(Ljava/lang/ClassLoader;)V") : nullptr;
  if (!setContextClassLoader) {
    checkException(env, true);
    return;
  }
  LocalRef current(env, env->CallStaticObjectMethod(thread, currentThread));
  if (env->ExceptionCheck() || !current.get()) {
    checkException(env, true);
    return;
  }
  env->CallVoidMethod(current.get(), setContextClassLoader, loader);
  checkException(env, true);
}

void CJvmHost::shutdown() {
  if (!m_javaVm) return;
  // The main thread ends first, as under java: an exception still pending
  // goes to its uncaught-exception handler, and shutdown hooks see the
  // thread ended.
  const jint detached = m_javaVm->DetachCurrentThread();
  if (detached != JNI_OK) trace(1, "DetachCurrentThread failed with %d", int(detached));
  m_javaVm->DestroyJavaVM();
  m_javaVm = nullptr;
  m_jniEnv = nullptr;
}

}  // namespace qov
