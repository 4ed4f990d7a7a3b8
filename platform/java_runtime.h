// Where an installed Java runtime keeps its library, and how the system
// says which runtime is installed.
#pragma once

#include <string>

namespace qov::platform {

// The file name of a runtime's library.
extern const char kRuntimeLibraryName[];

// Directories below a runtime's home where its library, or the directories
// holding it, may sit: the first is the home itself (""), every other one
// ends with the directory separator, and a null pointer ends the list.
extern const char* const kRuntimeHomeSubdirectories[];

// The registry keys, below HKEY_LOCAL_MACHINE, under which the two runtime
// vendors record their installed runtimes.
inline constexpr char kJavaSoftRuntimeKey[] = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
inline constexpr char kIbmRuntimeKey[] = "SOFTWARE\\IBM\\Java2 Runtime Environment";

// The library of the runtime that the system records under keyPath: the
// "RuntimeLib" value of the sub-key that the key's "CurrentVersion" names.
// Empty when any step fails; the path is not checked for existence. Where the
// system has no registry, the JavaSoft key stands for the system's default
// Java and every other key names nothing.
std::string registeredRuntimeLibrary(const char* keyPath);

}  // namespace qov::platform
