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
#include "jvm/local_ref.h"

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

// The Java string as narrow text with every `from` turned into `to`. False
// when its characters cannot be had; the runtime's error is then pending.
bool toQuery(JNIEnv* env, jstring name, char from, char to, CTextBuffer& query) {
  const jchar* units = env->GetStringChars(name, nullptr);
  if (!units) return false;
  query.assignFromWide(reinterpret_cast<const char16_t*>(units), env->GetStringLength(name));
  env->ReleaseStringChars(name, units);
  for (char& c : query) {
    if (c == from) c = to;
  }
  return true;
}

// The shared handler, made on first use. Making it runs Java code, so no
// lock is held: racing threads may each make one, but only the first to
// publish it is kept and every URL carries that one.
jobject urlHandler(JNIEnv* env) {
  if (jobject handler = g_urlHandler.load(std::memory_order_acquire)) return handler;
  LocalRef handlerClass(env, env->FindClass("com/morvelan/qov/Handler"));
  const jmethodID init = handlerClass.get() ? env->GetMethodID(handlerClass.as<jclass>(), "<init>", "()V") : nullptr;
  LocalRef local(env, init ? env->NewObject(handlerClass.as<jclass>(), init) : nullptr);
  if (env->ExceptionCheck() || !local.get()) {
    checkException(env, true);
    return nullptr;
  }
  jobject made = env->NewGlobalRef(local.get());
  if (!made) return nullptr;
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
  LocalRef urlClass(env, env->FindClass("java/net/URL"));
  const jmethodID init =
      urlClass.get() ? env->GetMethodID(urlClass.as<jclass>(), "<init>",
                                        "(Ljava/net/URL;Ljava/lang/String;Ljava/net/URLStreamHandler;)V")
                     : nullptr;
  if (!init) {
    checkException(env, true);
    return nullptr;
  }
  CWideTextBuffer spec;
  spec.assignFromMultiByte(concat(CTextBuffer(kUrlPrefix), foundPath).c_str(), -1);
  LocalRef specString(env, env->NewString(reinterpret_cast<const jchar*>(spec.data()), countToZero(spec.data())));
  jobject url = specString.get()
                    ? env->NewObject(urlClass.as<jclass>(), init, jobject(nullptr), specString.get(), handler)
                    : nullptr;
  if (env->ExceptionCheck() || !url) {
    checkException(env, true);
    return nullptr;
  }
  return url;
}

void addFoundPath(void* context, const CTextBuffer& foundPath) {
  static_cast<CStringList*>(context)->add(foundPath.data(), foundPath.length());
}

// Raises ClassNotFoundException(name): a loader that answers null instead
// would make ClassLoader.loadClass return null rather than throw.
void throwClassNotFound(JNIEnv* env, jstring name) {
  LocalRef exceptionClass(env, env->FindClass("java/lang/ClassNotFoundException"));
  if (!exceptionClass.get()) return;  // its own error is pending
  const jmethodID init = env->GetMethodID(exceptionClass.as<jclass>(), "<init>", "(Ljava/lang/String;)V");
  LocalRef exception(env, init ? env->NewObject(exceptionClass.as<jclass>(), init, name) : nullptr);
  if (exception.get()) env->Throw(exception.as<jthrowable>());
}

}  // namespace
}  // namespace qov

using namespace qov;

// Exported by the link step (see platform/CMakeLists.txt), under the names
// the Java runtime binds the support classes' natives by.
extern "C" {

jclass JNICALL Java_com_morvelan_qov_ToluvanClassLoader_findClass(JNIEnv* env, jobject loader, jstring name) {
  LocalRef loaderClass(env, env->GetObjectClass(loader));
  const jmethodID defineClass =
      env->GetMethodID(loaderClass.as<jclass>(), "defineClass", "(Ljava/lang/String;[BII)Ljava/lang/Class;");
  if (!defineClass) return nullptr;
  ensureArchiveOpen();
  CTextBuffer query;
  if (!toQuery(env, name, '.', '\\', query)) return nullptr;
  query.append(".class", -1);
  LocalRef bytes(env, g_archiveManager.readEntryAsByteArray(env, query));
  if (!bytes.get()) {
    if (!env->ExceptionCheck()) throwClassNotFound(env, name);
    return nullptr;
  }
  // A malformed class file leaves defineClass's error pending for the caller.
  const jsize length = env->GetArrayLength(bytes.as<jbyteArray>());
  return static_cast<jclass>(env->CallObjectMethod(loader, defineClass, name, bytes.get(), jint(0), jint(length)));
}

jobject JNICALL Java_com_morvelan_qov_ToluvanClassLoader_findResource(JNIEnv* env, jobject, jstring name) {
  ensureArchiveOpen();
  CTextBuffer query;
  if (!toQuery(env, name, '/', '\\', query)) return nullptr;
  CTextBuffer foundPath;
  if (!g_archiveManager.find(query, foundPath, CTextBuffer(), nullptr, nullptr)) return nullptr;
  return makeResourceUrl(env, foundPath);
}

jobject JNICALL Java_com_morvelan_qov_ToluvanClassLoader_findResources(JNIEnv* env, jobject, jstring name) {
  ensureArchiveOpen();
  LocalRef vectorClass(env, env->FindClass("java/util/Vector"));
  const jclass vc = vectorClass.as<jclass>();
  const jmethodID init = vc ? env->GetMethodID(vc, "<init>", "()V") : nullptr;
  const jmethodID add = init ? env->GetMethodID(vc, "add", "(Ljava/lang/Object;)Z") : nullptr;
  const jmethodID elements = add ? env->GetMethodID(vc, "elements", "()Ljava/util/Enumeration;") : nullptr;
  LocalRef vector(env, elements ? env->NewObject(vc, init) : nullptr);
  if (env->ExceptionCheck() || !vector.get()) {
    checkException(env, true);
    return nullptr;
  }
  CTextBuffer query;
  if (!toQuery(env, name, '/', '\\', query)) return nullptr;
  CStringList foundPaths;
  CTextBuffer foundPath;
  g_archiveManager.find(query, foundPath, CTextBuffer(), addFoundPath, &foundPaths);
  for (int32_t i = 0; i < foundPaths.count(); ++i) {
    // A URL that cannot be made goes in as null, its failure printed.
    LocalRef url(env, makeResourceUrl(env, CTextBuffer(foundPaths.at(i))));
    env->CallBooleanMethod(vector.get(), add, url.get());
    if (env->ExceptionCheck()) return nullptr;  // the vector could not grow: its error goes to the caller
  }
  jobject enumeration = env->CallObjectMethod(vector.get(), elements);
  if (env->ExceptionCheck() || !enumeration) {
    checkException(env, true);
    return nullptr;
  }
  return enumeration;
}

jbyteArray JNICALL Java_com_morvelan_qov_Handler_loadResourceData(JNIEnv* env, jobject, jstring url) {
  ensureArchiveOpen();
  CTextBuffer text;
  if (!toQuery(env, url, '/', '\\', text)) return nullptr;
  if (text.left(4).compareNoCase(CSpan<char>(kUrlPrefix, -1)) != 0) return nullptr;
  return g_archiveManager.readEntryAsByteArray(env, text.mid(4));
}

}  // extern "C"
