// How the runtime comes to the support classes: the options that give them
// their roles, and their definition when the class path cannot name the
// executable that holds them.
#pragma once

#include <string>
#include <vector>

#include "archive/archive_manager.h"
#include "jvm/jvm_host.h"
#include "natives/class_loader_natives.h"

namespace qov {

// The package prefix of the "qov" URL handler, behind any prefixes the
// configured options already name, and, when the executable is on the class
// path and the configuration names no other, the support loader as the
// system class loader, its classes read from the package for the boot
// loader to define where the runtime lets the launcher's agent do so. Added
// after the configured options, with the runtime loaded (what it is decides
// how the loader is named). The loader's natives
// are bound however the loader comes to be, and serve from package, under
// the paths of jarFiles for the jars unpacked.
void addSupportClassOptions(CJvmHost& host, CArchiveManager& package, const std::string& executablePath,
                            bool executableOnClassPath, std::vector<JarFile> jarFiles);

// Defines the support classes in the system class loader from the package's
// own archive. False (the runtime's error printed) when one cannot be had.
[[nodiscard]] bool defineSupportClasses(CJvmHost& host, CArchiveManager& package);

}  // namespace qov
