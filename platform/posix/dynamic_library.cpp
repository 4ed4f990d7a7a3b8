#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace qov::platform {

// dlopen("") would hand back the running program, so an empty path is
// refused here as LoadLibrary refuses it.
LibraryHandle loadLibrary(const char* path) {
  if (!path || !*path) return nullptr;
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* findSymbol(LibraryHandle library, const char* name) { return dlsym(library, name); }

void freeLibrary(LibraryHandle library) { dlclose(library); }

}  // namespace qov::platform
