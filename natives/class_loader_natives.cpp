// The native methods of the Java support classes. The support classes load
// the executable itself as their native library, so these run inside the
// launcher's process on whatever Java thread asks, and serve classes and
// resources out of the archive appended to the executable.
#include <jni.h>

#include <atomic>
#include <mutex>

#include "archive/archive_manager.h"
#include "base/string_list.h"
#include "base/text_buffer.h"
#include "config/launcher_config.h"
#include "jvm/jvm_host.h"

namespace qov {
namespace {

constexpr char kUrlPrefix[] = "qov:";

std::once_flag g_archiveOpened;
// The one Handler instance every resource URL carries; never deleted.
std::atomic<jobject> g_urlHandler{nullptr};

// Opens the executable's archive once, whichever thread comes first; the
// others wait for the index. A failed open is not retried.
void ensureArchiveOpen() {
  std::call_once(g_archiveOpened, [] {
    if (!g_launcherConfig) return;
    const CTextBuffer path = g_launcherConfig->getApplicationPath();
    g_archiveManager.open(path.c_str());
  });
}

// The Java string as narrow text with every `from` turned into `to`.
CTextBuffer toQuery(JNIEnv* env, jstring name, char from, char to) {
  CTextBuffer text;
  if (const jchar* units = env->GetStringChars(name, nullptr)) {
    text.assignFromWide(reinterpret_cast<const char16_t*>(units), env->GetStringLength(name));
    env->ReleaseStringChars(name, units);
  }
  for (char& c : text) {
    if (c == from) c = to;
  }
  return text;
}

// The shared handler, made on first use. Making it runs Java code, so no
// lock is held: racing threads may each make one, but only the first to
// publish it is kept and every URL carries that one.
jobject urlHandler(JNIEnv* env) {
  if (jobject handler = g_urlHandler.load(std::memory_order_acquire)) return handler;
  jclass handlerClass = env->FindClass("com/morvelan/qov/Handler");
  if (!handlerClass) {
    checkException(env, true);
    return nullptr;
  }
  const jmethodID init = env->GetMethodID(handlerClass, "<init>", "()V");
  jobject local = init ? env->NewObject(handlerClass, init) : nullptr;
  env->DeleteLocalRef(handlerClass);
  if (!local) {
    checkException(env, true);
    return nullptr;
  }
  jobject made = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  jobject expected = nullptr;
  if (!g_urlHandler.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
    env->DeleteGlobalRef(made);
    return expected;
  }
  return made;
}

// A java.net.URL for "qov:" + foundPath whose stream handler is the shared
// Handler; null (the failure printed) when it cannot be made.
jobject makeResourceUrl(JNIEnv* env, const CTextBuffer& foundPath) {
  const jobject handler = urlHandler(env);
  if (!handler) return nullptr;
  jclass urlClass = env->FindClass("java/net/URL");
  if (!urlClass) {
    checkException(env, true);
    return nullptr;
  }
  const jmethodID init =
      env->GetMethodID(urlClass, "<init>", "(Ljava/net/URL;Ljava/lang/String;Ljava/net/URLStreamHandler;)V");
  if (!init) {
    checkException(env, true);
    return nullptr;
  }
  CWideTextBuffer spec;
  spec.assignFromMultiByte(concat(CTextBuffer(kUrlPrefix), foundPath).c_str(), -1);
  jstring specString = env->NewString(reinterpret_cast<const jchar*>(spec.data()), countToZero(spec.data()));
  jobject url = specString ? env->NewObject(urlClass, init, jobject(nullptr), specString, handler) : nullptr;
  if (!url) checkException(env, true);
  if (specString) env->DeleteLocalRef(specString);
  env->DeleteLocalRef(urlClass);
  return url;
}

void addFoundPath(void* context, const CTextBuffer& foundPath) {
  static_cast<CStringList*>(context)->add(foundPath.data(), foundPath.length());
}

// Raises ClassNotFoundException(name): a loader that answers null instead
// would make ClassLoader.loadClass return null rather than throw.
void throwClassNotFound(JNIEnv* env, jstring name) {
  jclass exceptionClass = env->FindClass("java/lang/ClassNotFoundException");
  if (!exceptionClass) return;  // its own error is pending
  const jmethodID init = env->GetMethodID(exceptionClass, "<init>", "(Ljava/lang/String;)V");
  if (init) {
    if (jobject exception = env->NewObject(exceptionClass, init, name)) {
      env->Throw(static_cast<jthrowable>(exception));
      env->DeleteLocalRef(exception);
    }
  }
  env->DeleteLocalRef(exceptionClass);
}

}  // namespace
}  // namespace qov

using namespace qov;

// Exported by the link step (see platform/CMakeLists.txt), under the names
// the Java runtime binds the support classes' natives by.
extern "C" {

jclass JNICALL Java_com_morvelan_qov_ToluvanClassLoader_findClass(JNIEnv* env, jobject loader,
                                                                            jstring name) {
  jclass loaderClass = env->GetObjectClass(loader);
  const jmethodID defineClass = env->GetMethodID(loaderClass, "defineClass", "(Ljava/lang/String;[BII)Ljava/lang/Class;");
  env->DeleteLocalRef(loaderClass);
  if (!defineClass) return nullptr;
  ensureArchiveOpen();
  CTextBuffer query = toQuery(env, name, '.', '\\');
  query.append(".class", -1);
  jbyteArray bytes = g_archiveManager.readEntryAsByteArray(env, query);
  if (!bytes) {
    if (!env->ExceptionCheck()) throwClassNotFound(env, name);
    return nullptr;
  }
  // A malformed class file leaves defineClass's error pending for the caller.
  jobject cls = env->CallObjectMethod(loader, defineClass, name, bytes, jint(0), env->GetArrayLength(bytes));
  env->DeleteLocalRef(bytes);
  return static_cast<jclass>(cls);
}

jobject JNICALL Java_com_morvelan_qov_ToluvanClassLoader_findResource(JNIEnv* env, jobject, jstring name) {
  ensureArchiveOpen();
  const CTextBuffer query = toQuery(env, name, '/', '\\');
  CTextBuffer foundPath;
  if (!g_archiveManager.find(query, foundPath, CTextBuffer(), nullptr, nullptr)) return nullptr;
  return makeResourceUrl(env, foundPath);
}

jobject JNICALL Java_com_morvelan_qov_ToluvanClassLoader_findResources(JNIEnv* env, jobject,
                                                                                 jstring name) {
  ensureArchiveOpen();
  jclass vectorClass = env->FindClass("java/util/Vector");
  if (!vectorClass) {
    checkException(env, true);
    return nullptr;
  }
  const jmethodID init = env->GetMethodID(vectorClass, "<init>", "()V");
  const jmethodID add = init ? env->GetMethodID(vectorClass, "add", "(Ljava/lang/Object;)Z") : nullptr;
  const jmethodID elements = add ? env->GetMethodID(vectorClass, "elements", "()Ljava/util/Enumeration;") : nullptr;
  jobject vector = elements ? env->NewObject(vectorClass, init) : nullptr;
  if (!vector) {
    checkException(env, true);
    env->DeleteLocalRef(vectorClass);
    return nullptr;
  }
  const CTextBuffer query = toQuery(env, name, '/', '\\');
  CStringList foundPaths;
  CTextBuffer foundPath;
  g_archiveManager.find(query, foundPath, CTextBuffer(), addFoundPath, &foundPaths);
  for (int32_t i = 0; i < foundPaths.count(); ++i) {
    jobject url = makeResourceUrl(env, CTextBuffer(foundPaths.at(i)));
    env->CallBooleanMethod(vector, add, url);
    if (url) env->DeleteLocalRef(url);
  }
  jobject enumeration = env->CallObjectMethod(vector, elements);
  if (!enumeration) checkException(env, true);
  env->DeleteLocalRef(vector);
  env->DeleteLocalRef(vectorClass);
  return enumeration;
}

jbyteArray JNICALL Java_com_morvelan_qov_Handler_loadResourceData(JNIEnv* env, jobject, jstring url) {
  ensureArchiveOpen();
  const CTextBuffer text = toQuery(env, url, '/', '\\');
  if (text.left(4).compareNoCase(CSpan<char>(kUrlPrefix, -1)) != 0) return nullptr;
  return g_archiveManager.readEntryAsByteArray(env, text.mid(4));
}

}  // extern "C"
