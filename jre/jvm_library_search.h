// Finding the Java runtime's library by the configured search order.
#pragma once

#include "base/text_buffer.h"
#include "config/launcher_config.h"

namespace qov {

// Tries the methods that the letters of "jre_order" name, in order (default
// "csie"): c the configured "jvmdll", s and i the runtimes that the system
// records for the JavaSoft and IBM keys, e the JRE_HOME and JAVA_HOME
// directories. The first path of an existing file wins; empty when no
// method finds one. The library is neither loaded nor inspected here.
CTextBuffer findJvmLibrary(const CLauncherConfig& config);

// The library that the system records under keyPath, if that file exists.
CTextBuffer queryRegistryRuntime(const CTextBuffer& keyPath);

// The library in or one directory below the candidate directories of
// JRE_HOME, then of JAVA_HOME; empty or undefined variables are passed over.
CTextBuffer searchHomeVariables();

// True for the letters that name a search method.
bool isOrderLetter(char c);

}  // namespace qov
