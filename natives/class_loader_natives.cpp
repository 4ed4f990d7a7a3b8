// The native methods of the Java support class loader. The launcher binds
// them to the class itself (RegisterNatives), so they run inside its process
// on whatever Java thread asks, and look entries up in the archive appended
// to the executable, which the launcher opened.
#include "natives/class_loader_natives.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "archive/archive_manager.h"
#include "base/trace.h"
#include "jvm/java_version.h"
#include "jvm/jvm_host.h"
#include "jvm/local_ref.h"
#include "loader_native_signatures.h"  // from the Java declarations, see java/CMakeLists.txt
#include "natives/entry_array.h"
#include "natives/java_text.h"

namespace qov {
namespace {

using Location = CArchiveManager::Location;

// The package the natives serve, handed over by the launcher before the
// runtime can call them.
CArchiveManager* g_servedPackage = nullptr;
std::vector<JarFile> g_jarFiles;

CArchiveManager& servedPackage() {
  return *g_servedPackage;
}

// A location as Java holds it (ToluvanClassLoader reads the same bits): the
// archive's number in bits 40 to 62, the version of a multi-release jar's
// entry in bits 32 to 39 and the entry's number, which the format's 64-bit
// extensions let pass 65,535, in the low 32; -1 for none, and for a
// location too large to be told that way.
constexpr int kArchiveShift = 40;
constexpr int kVersionShift = 32;
constexpr int32_t kMaxArchive = (1 << 23) - 1;
constexpr int32_t kMaxVersion = 0xFF;

jlong bitsOf(const Location& where) {
  if (where.archive > kMaxArchive || where.version > kMaxVersion) return -1;
  return jlong(uint64_t(uint32_t(where.archive)) << kArchiveShift |
               uint64_t(uint32_t(where.version)) << kVersionShift | uint64_t(uint32_t(where.entry)));
}

bool locationOf(jlong bits, Location& where) {
  if (bits < 0) return false;
  where.archive = int32_t(bits >> kArchiveShift);
  where.version = int32_t((bits >> kVersionShift) & kMaxVersion);
  where.entry = int32_t(uint32_t(bits));
  return servedPackage().isValid(where);
}

// Multi-release jars serve the versions of the running Java: told to the
// archives before the first lookup, whichever thread makes it.
void ensureReleaseKnown(JNIEnv* env) {
  static std::once_flag known;
  std::call_once(known, [env] {
    CTextBuffer version;
    if (querySystemProperty(env, kJavaVersionProperty, version)) {
      servedPackage().setRelease(parseJavaVersion(version.c_str()).major);
    }
  });
}

void throwNew(JNIEnv* env, const char* className, const std::string& message) {
  LocalRef exceptionClass(env, env->FindClass(className));
  if (exceptionClass.get()) env->ThrowNew(exceptionClass.as<jclass>(), message.c_str());
}

CArchiveManager::Match matchFor(jboolean resource) {
  return resource ? CArchiveManager::Match::OrDirectory : CArchiveManager::Match::Exact;
}

jlong JNICALL locate(JNIEnv* env, jclass, jstring name, jboolean resource) {
  ensureReleaseKnown(env);
  CTextBuffer query;
  if (!name || !utf8Of(env, name, query)) return -1;
  Location where;
  if (servedPackage().locate(query, matchFor(resource), where)) return bitsOf(where);
  trace(2, "not in the package: %s", query.c_str());
  return -1;
}

jlongArray newLongArray(JNIEnv* env, const std::vector<jlong>& values) {
  jlongArray array = env->NewLongArray(jsize(values.size()));
  if (array) env->SetLongArrayRegion(array, 0, jsize(values.size()), values.data());
  return array;
}

jlongArray newLocationArray(JNIEnv* env, const std::vector<Location>& found) {
  std::vector<jlong> bits;
  for (const Location& where : found) {
    if (const jlong location = bitsOf(where); location >= 0) bits.push_back(location);
  }
  return newLongArray(env, bits);
}

jlongArray JNICALL locateAll(JNIEnv* env, jclass, jstring name) {
  ensureReleaseKnown(env);
  CTextBuffer query;
  std::vector<Location> found;
  if (name && utf8Of(env, name, query)) servedPackage().locateAll(query, CArchiveManager::Match::OrDirectory, found);
  if (found.empty()) trace(2, "not in the package: %s", query.c_str());
  return newLocationArray(env, found);
}

jbyteArray JNICALL read(JNIEnv* env, jclass, jlong location) {
  Location where;
  if (!locationOf(location, where)) {
    throwNew(env, "java/io/FileNotFoundException", "no entry at location " + std::to_string(location));
    return nullptr;
  }
  std::string failure;
  jbyteArray bytes = newEntryArray(env, servedPackage(), where, failure);
  if (!bytes && !failure.empty()) {
    const CTextBuffer path = servedPackage().pathOf(where);
    throwNew(env, "java/io/IOException", std::string("cannot read ") + path.c_str() + ": " + failure);
  }
  return bytes;
}

jint JNICALL readAt(JNIEnv* env, jclass, jlong location, jlong position, jbyteArray buffer, jint offset,
                   jint length) {
  Location where;
  if (!locationOf(location, where)) {
    throwNew(env, "java/io/FileNotFoundException", "no entry at location " + std::to_string(location));
    return -1;
  }
  const uint8_t* bytes = nullptr;
  std::string failure;
  if (!servedPackage().bytesInPlace(where, bytes, failure)) {
    throwNew(env, "java/io/IOException", std::string("cannot read ") + servedPackage().pathOf(where).c_str() + ": " +
                                             failure);
    return -1;
  }
  if (!bytes) return -2;  // compressed: read whole
  if (!buffer) {
    throwNew(env, "java/lang/NullPointerException", "no buffer");
    return -1;
  }
  const jlong size = jlong(servedPackage().size(where));
  if (position < 0 || position >= size) return -1;
  const jint count = jint(std::min<jlong>(length, size - position));
  // Out of the array's bounds the runtime throws, and nothing is copied.
  env->SetByteArrayRegion(buffer, offset, count, reinterpret_cast<const jbyte*>(bytes + position));
  return env->ExceptionCheck() ? -1 : count;
}

jlong JNICALL size(JNIEnv*, jclass, jlong location) {
  Location where;
  return locationOf(location, where) ? jlong(servedPackage().size(where)) : -1;
}

jstring JNICALL pathOf(JNIEnv* env, jclass, jlong location) {
  Location where;
  return locationOf(location, where) ? newJavaString(env, servedPackage().pathOf(where)) : nullptr;
}

jbyteArray JNICALL manifestBytes(JNIEnv* env, jclass, jint archive) {
  Location where;
  if (!servedPackage().locateManifest(archive, where)) return nullptr;
  return read(env, nullptr, bitsOf(where));
}

jint JNICALL archiveNumber(JNIEnv* env, jclass, jstring path) {
  ensureReleaseKnown(env);
  CTextBuffer names;
  return path && utf8Of(env, path, names) ? servedPackage().archiveNumber(names) : -1;
}

jint JNICALL archiveCount(JNIEnv* env, jclass) {
  ensureReleaseKnown(env);
  return servedPackage().archiveCount();
}

jstring JNICALL archivePath(JNIEnv* env, jclass, jint archive) {
  CTextBuffer path;
  return servedPackage().archivePath(archive, path) ? newJavaString(env, path) : nullptr;
}

jobjectArray JNICALL topArchiveNames(JNIEnv* env, jclass) {
  const int32_t count = servedPackage().nestedCount();
  LocalRef stringClass(env, env->FindClass("java/lang/String"));
  jobjectArray names = stringClass.get() ? env->NewObjectArray(count, stringClass.as<jclass>(), nullptr) : nullptr;
  for (int32_t slot = 0; names && slot < count && !env->ExceptionCheck(); ++slot) {
    LocalRef text(env, newJavaString(env, servedPackage().nestedName(slot)));
    if (text.get()) env->SetObjectArrayElement(names, slot, text.get());
  }
  return names;
}

jobjectArray JNICALL jarFiles(JNIEnv* env, jclass) {
  LocalRef stringClass(env, env->FindClass("java/lang/String"));
  const jsize count = jsize(2 * g_jarFiles.size());
  jobjectArray pairs = stringClass.get() ? env->NewObjectArray(count, stringClass.as<jclass>(), nullptr) : nullptr;
  for (jsize i = 0; pairs && i < count && !env->ExceptionCheck(); ++i) {
    const JarFile& file = g_jarFiles[size_t(i / 2)];
    const std::string& text = i % 2 == 0 ? file.archive : file.path;
    LocalRef string(env, newJavaString(env, CSpan<char>(text.data(), int32_t(text.size()))));
    if (string.get()) env->SetObjectArrayElement(pairs, i, string.get());
  }
  return pairs;
}

jlongArray JNICALL entriesOf(JNIEnv* env, jclass, jint archive) {
  std::vector<Location> found;
  servedPackage().entriesOf(archive, found);
  return newLocationArray(env, found);
}

jlongArray JNICALL factsOf(JNIEnv* env, jclass, jlong location) {
  Location where;
  if (!locationOf(location, where)) return nullptr;
  const CZipReader::Facts facts = servedPackage().facts(where);
  return newLongArray(env, {jlong(facts.uncompressedSize), jlong(facts.compressedSize), jlong(facts.crc),
                            jlong(facts.method), jlong(facts.dosDateTime)});
}

jbyteArray JNICALL extraOf(JNIEnv* env, jclass, jlong location) {
  Location where;
  if (!locationOf(location, where)) return nullptr;
  const CSpan<uint8_t> extra = servedPackage().facts(where).extra;
  if (extra.empty()) return nullptr;
  jbyteArray bytes = env->NewByteArray(extra.length());
  if (bytes) env->SetByteArrayRegion(bytes, 0, extra.length(), reinterpret_cast<const jbyte*>(extra.data()));
  return bytes;
}

// How the runtime's own class loaders (Java 9 on) ask each other for a
// class: BuiltinClassLoader.loadClassOrNull answers a miss with null. Found
// once; none where the runtime has no such loaders.
struct RuntimeLoaders {
  jclass builtin = nullptr;  // a global reference
  jmethodID loadClassOrNull = nullptr;
};

const RuntimeLoaders& runtimeLoaders(JNIEnv* env) {
  static RuntimeLoaders loaders;
  static std::once_flag found;
  std::call_once(found, [env] {
    LocalRef builtin(env, findRuntimeClass(env, "jdk.internal.loader.BuiltinClassLoader"));
    const jmethodID method = builtin.get() ? env->GetMethodID(builtin.as<jclass>(), "loadClassOrNull",
                                                              "(Ljava/lang/String;)Ljava/lang/Class;")
                                           : nullptr;
    checkException(env, false);
    if (method) {
      loaders.builtin = static_cast<jclass>(env->NewGlobalRef(builtin.get()));
      loaders.loadClassOrNull = loaders.builtin ? method : nullptr;
    }
  });
  return loaders;
}

jboolean JNICALL answersMisses(JNIEnv* env, jclass, jobject loader) {
  const RuntimeLoaders& loaders = runtimeLoaders(env);
  return loaders.loadClassOrNull && loader && env->IsInstanceOf(loader, loaders.builtin) ? JNI_TRUE : JNI_FALSE;
}

// JNI calls the method whatever its access: no package of the runtime's
// exports it. What it throws stays pending for the caller.
jclass JNICALL classOrNull(JNIEnv* env, jclass, jobject loader, jstring name) {
  if (answersMisses(env, nullptr, loader) != JNI_TRUE) {
    throwNew(env, "java/lang/IllegalArgumentException", "not one of the runtime's class loaders");
    return nullptr;
  }
  return static_cast<jclass>(env->CallObjectMethod(loader, runtimeLoaders(env).loadClassOrNull, name));
}

// A native as the class declares it: its descriptor comes from the header
// javac writes for the class, and its function must have the type of that
// header's prototype, so the build fails where the two sides differ.
template <typename Declared, typename Defined>
JNINativeMethod loaderNative(const char* name, const char* descriptor, Defined* function) {
  static_assert(std::is_same_v<Declared, Defined>, "a native differs from its Java declaration");
  return {const_cast<char*>(name), const_cast<char*>(descriptor), reinterpret_cast<void*>(function)};
}
#define QOV_LOADER_NATIVE(name) \
  loaderNative<decltype(Java_com_morvelan_qov_ToluvanClassLoader_##name)>(#name, loader_signature::name, name)

const JNINativeMethod kLoaderNatives[] = {
    QOV_LOADER_NATIVE(locate),        QOV_LOADER_NATIVE(locateAll),    QOV_LOADER_NATIVE(read),
    QOV_LOADER_NATIVE(readAt),        QOV_LOADER_NATIVE(size),         QOV_LOADER_NATIVE(pathOf),
    QOV_LOADER_NATIVE(manifestBytes), QOV_LOADER_NATIVE(archiveNumber), QOV_LOADER_NATIVE(archiveCount),
    QOV_LOADER_NATIVE(archivePath),   QOV_LOADER_NATIVE(topArchiveNames), QOV_LOADER_NATIVE(jarFiles),
    QOV_LOADER_NATIVE(entriesOf),     QOV_LOADER_NATIVE(factsOf),      QOV_LOADER_NATIVE(extraOf),
    QOV_LOADER_NATIVE(answersMisses), QOV_LOADER_NATIVE(classOrNull),
};
static_assert(std::size(kLoaderNatives) == loader_signature::kCount, "every native the class declares is bound");
#undef QOV_LOADER_NATIVE

}  // namespace

void serveFrom(CArchiveManager& package, std::vector<JarFile> files) {
  g_servedPackage = &package;
  g_jarFiles = std::move(files);
}

bool bindLoaderNatives(JNIEnv* env, jclass loaderClass) {
  const jint bound = env->RegisterNatives(loaderClass, kLoaderNatives, jint(std::size(kLoaderNatives)));
  if (bound != JNI_OK) trace(1, "the support loader's natives cannot be bound (%d)", int(bound));
  return bound == JNI_OK;
}

}  // namespace qov
