// Finding the Java runtime's library by the configured search order.
#pragma once

#include <functional>
#include <string>

#include "base/text_buffer.h"
#include "platform/java_runtime.h"

namespace qov {

// What the search found.
struct CRuntimeSearchResult {
  // The library to load; empty when no method found a usable one.
  CTextBuffer library;
  // Some method's library was passed over as built for another architecture.
  bool otherArchitectureSeen = false;
};

// Tries the methods that the letters of order name, in order (default "csie",
// or "bcsie" for a package that carries a runtime, when it holds none): b the
// runtime the package carries, whose home folder bundledHome gives (null
// when the package carries none), c the configured library (already
// resolved; empty when none is configured), s and i the runtimes that the
// system records, e the JRE_HOME and JAVA_HOME directories. A method yields the first of its
// candidates that exists; its library is passed over when its header says
// it was built for another architecture, and the next method runs. The
// library is not loaded here. Every candidate is traced with its outcome.
CRuntimeSearchResult findJvmLibrary(const CTextBuffer& order, const CTextBuffer& configuredLibrary,
                                    const std::function<std::string()>& bundledHome = nullptr);

// The first existing library that record names; empty when none exists.
CTextBuffer searchRecordedRuntimes(platform::RuntimeRecord record);

// The library in or one directory below the candidate directories of
// JRE_HOME, then of JAVA_HOME; empty or undefined variables are passed over.
CTextBuffer searchHomeVariables();

// True for the letters that name a search method.
bool isOrderLetter(char c);

}  // namespace qov
