// Where an installed Java runtime keeps its library, and which runtimes the
// system itself records as installed.
#pragma once

#include <string>
#include <vector>

namespace qov::platform {

// The file name of a runtime's library.
extern const char kRuntimeLibraryName[];
// The file name of a runtime's splash-screen library, which sits in the
// folder above the one that holds the runtime's library.
extern const char kSplashScreenLibraryName[];

// Directories below a runtime's home where its library, or the directories
// holding it, may sit: the first is the home itself (""), every other one
// ends with the directory separator, and a null pointer ends the list.
extern const char* const kRuntimeHomeSubdirectories[];

// The two records of installed runtimes that the search methods "s" and "i"
// ask for.
enum class RuntimeRecord {
  kSystemJava,  // the runtimes the system names as its Java
  kIbmJava,     // the runtimes IBM's installers record
};

// One library that a record names, and where the record says so.
struct CRecordedRuntime {
  std::string recordedBy;  // where the system records it, for the trace
  std::string library;     // not checked for existence
};

// The libraries that record names, most preferred first; empty when the
// record names none or cannot be read.
std::vector<CRecordedRuntime> recordedRuntimes(RuntimeRecord record);

}  // namespace qov::platform
