// The package: the archive appended to the executable.
#pragma once

#include "archive/archive_manager.h"
#include "config/launcher_config.h"

namespace qov {

// Opens the archive at the end of the executable, for the natives to serve
// classes from; a flat package's entries are the runtime's own loader's to
// read, so of it only the end is read. False when it cannot be opened: the
// package is damaged, and one line on standard error says so and why.
bool openPackage(CArchiveManager& package, const CLauncherConfig& config);

// The one line on standard error that says the package at path is damaged, and why.
void reportDamagedPackage(const char* path, const char* why);

}  // namespace qov
