// The package: the archive appended to the executable.
#pragma once

#include <string>

#include "archive/archive_manager.h"
#include "config/launch_settings.h"

namespace qov {

// Opens the archive at the end of the executable for its end only: where it
// lies, and the comment that holds the embedded configuration. False when
// it cannot be opened: the package is damaged, and one line on standard
// error says so and why.
[[nodiscard]] bool openPackage(CArchiveManager& package, const std::string& executable);

// Reads the opened package's entries, for the natives to serve classes
// from; a flat package's entries are the runtime's own loader's to read, so
// of it nothing more is read. False, said as openPackage says it, when they
// cannot be read.
[[nodiscard]] bool readPackageEntries(CArchiveManager& package, const CLaunchSettings& settings);

// The one line on standard error that says the package at path is damaged, and why.
void reportDamagedPackage(const char* path, const char* why);

}  // namespace qov
