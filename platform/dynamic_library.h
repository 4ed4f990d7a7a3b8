// Loading a shared library by path and looking up its symbols.
#pragma once

#include <string>

namespace qov::platform {

// A handle on a loaded library; null when loading failed. An empty path
// never loads anything. A library stays loaded for the life of the process:
// a Java runtime cannot be unloaded.
using LibraryHandle = void*;

LibraryHandle loadLibrary(const char* path);
// The same for a library whose exports others look up in the process as a
// whole, without its handle (as the runtime's AWT finds the splash screen's
// SplashClose): on POSIX through dlopen(NULL), so it joins the global scope;
// on Windows, where a module is found by its name, as loadLibrary.
LibraryHandle loadGlobalLibrary(const char* path);
void* findSymbol(LibraryHandle library, const char* name);

// True when the file's header is that of a library in this system's format
// (PE on Windows, ELF elsewhere) built for another architecture than the
// running executable's; architecture then names the one it was built for.
// A file that cannot be read or is no such library gives false: loading it
// will tell.
bool builtForAnotherArchitecture(const char* path, std::string& architecture);

}  // namespace qov::platform
