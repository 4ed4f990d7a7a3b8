// Loading a shared library by path and looking up its symbols.
#pragma once

namespace qov::platform {

// A handle on a loaded library; null when loading failed. An empty path
// never loads anything.
using LibraryHandle = void*;

LibraryHandle loadLibrary(const char* path);
void* findSymbol(LibraryHandle library, const char* name);
void freeLibrary(LibraryHandle library);

}  // namespace qov::platform
