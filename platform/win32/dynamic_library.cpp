#include "platform/dynamic_library.h"

#include <windows.h>

namespace qov::platform {

LibraryHandle loadLibrary(const char* path) {
  if (!path || !*path) return nullptr;
  return LoadLibraryA(path);
}

void* findSymbol(LibraryHandle library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void freeLibrary(LibraryHandle library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace qov::platform
