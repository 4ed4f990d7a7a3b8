/*
 * Gives a system class loader that is not the runtime's the service providers of the runtime's own
 * modules that are defined to its application class loader. Every class and method it needs is
 * looked up first, each lookup only once the one before it has succeeded. A runtime without
 * modules, or one whose catalogue cannot be reached, therefore leaves a null that ends the work
 * quietly. After that, each module of the boot layer whose loader is the application loader is
 * registered in the system loader's catalogue.
 */
#include "jvm/module_services.h"

#include "base/trace.h"
#include "jvm/jvm_host.h"
#include "jvm/local_ref.h"

namespace qov {

void shareModuleServices(JNIEnv* env, jobject systemLoader, jobject applicationLoader) {
  // JNI reaches the catalogue the service loader reads, which no package
  // of the runtime's exports.
  LocalRef catalogClass(env, findRuntimeClass(env, "jdk.internal.module.ServicesCatalog"));
  const jclass catalogs = catalogClass.as<jclass>();
  // This is null when catalogs is null; succeeded() then fails for it and for every later lookup,
  // which carries the first miss down to loaderOf.
  const jmethodID catalogOf =
      catalogs ? env->GetStaticMethodID(catalogs, "getServicesCatalog",
                                                        "(Ljava/lang/ClassLoader;)Ljdk/internal/module/ServicesCatalog;")
                               : nullptr;
  const jmethodID registerModule =
      succeeded(env, catalogOf) ? env->GetMethodID(catalogs, "register", "(Ljava/lang/Module;)V") : nullptr;
  LocalRef layerClass(env, succeeded(env, registerModule) ? env->FindClass("java/lang/ModuleLayer") : nullptr);
  const jclass layers = layerClass.as<jclass>();
  const jmethodID boot =
      succeeded(env, layers) ? env->GetStaticMethodID(layers, "boot", "()Ljava/lang/ModuleLayer;") : nullptr;
  const jmethodID modules = succeeded(env, boot) ? env->GetMethodID(layers, "modules", "()Ljava/util/Set;") : nullptr;
  LocalRef setClass(env, succeeded(env, modules) ? env->FindClass("java/util/Set") : nullptr);
  const jmethodID toArray =
      succeeded(env, setClass.get()) ? env->GetMethodID(setClass.as<jclass>(), "toArray", "()[Ljava/lang/Object;")
                                     : nullptr;
  LocalRef moduleClass(env, succeeded(env, toArray) ? env->FindClass("java/lang/Module") : nullptr);
  const jmethodID loaderOf = succeeded(env, moduleClass.get())
                                 ? env->GetMethodID(moduleClass.as<jclass>(), "getClassLoader", "()Ljava/lang/ClassLoader;")
                                 : nullptr;
  // A runtime without modules has none of these.
  if (!succeeded(env, loaderOf)) {
    checkException(env, false);
    return;
  }
  // Every call from here on is guarded the same way: a null result or a pending exception makes
  // each later result null and count 0, so the loop is skipped and the exception is reported
  // below.
  LocalRef catalog(env, env->CallStaticObjectMethod(catalogs, catalogOf, systemLoader));
  LocalRef layer(env, succeeded(env, catalog.get()) ? env->CallStaticObjectMethod(layers, boot) : nullptr);
  LocalRef set(env, succeeded(env, layer.get()) ? env->CallObjectMethod(layer.get(), modules) : nullptr);
  LocalRef array(env, succeeded(env, set.get()) ? env->CallObjectMethod(set.get(), toArray) : nullptr);
  const jsize count = succeeded(env, array.get()) ? env->GetArrayLength(array.as<jobjectArray>()) : 0;
  int shared = 0;
  for (jsize i = 0; i < count && !env->ExceptionCheck(); ++i) {
    LocalRef module(env, env->GetObjectArrayElement(array.as<jobjectArray>(), i));
    LocalRef loader(env, succeeded(env, module.get()) ? env->CallObjectMethod(module.get(), loaderOf) : nullptr);
    // A boot loader module answers null and is skipped; only identity with applicationLoader
    // counts, not equality.
    if (succeeded(env, loader.get()) && env->IsSameObject(loader.get(), applicationLoader)) {
      env->CallVoidMethod(catalog.get(), registerModule, module.get());
      ++shared;
    }
  }
  // This clears the exception without printing it; modules registered before the exception stay
  // registered.
  if (checkException(env, false)) {
    trace(1, "the runtime's module services could not be shared with the system class loader");
  } else {
    trace(2, "services of %d modules of the runtime's application class loader shared", shared);
  }
}

}  // namespace qov
