// The package's class-data archive in the user's cache: the first run on a
// runtime writes it, later runs map it and start sooner. Only for a flat
// package (its classes come from the runtime's own application class
// loader, whose classes the runtime archives) on Java 13 and later (dynamic
// archives).
#pragma once

#include <string>
#include <vector>

#include "base/buffer.h"
#include "base/string_list.h"

namespace qov {

// What the launch knows that the cache needs.
struct ClassDataLaunch {
  std::string executablePath;
  CSpan<uint8_t> packageDirectory;  // the opened package's central directory and end record
  std::string classPath;   // java.class.path as the VM gets it
  std::string runtimeLibrary;
  bool flat = false;
};

// The options that make this run use the package's archive, or write it
// when there is none yet; none when the cache stays out (an older Java, a
// package that is not flat, options that settle class-data sharing
// themselves, a cache folder others could have written). Every decision is
// traced. A run that writes the archive has the runtime write it under a
// name of its own, renamed into place when the process ends, after the
// runtime has written it: whether main returned or called System.exit.
std::vector<std::string> classDataCacheOptions(const ClassDataLaunch& launch, const CStringList& configuredOptions);

}  // namespace qov
