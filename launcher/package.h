// The package: the archive appended to the executable.
#pragma once

#include "archive/archive_manager.h"
#include "base/text_buffer.h"

namespace qov {

// Opens the archive at the end of the executable at path, for the natives
// to serve classes from. False when it cannot be opened: the package is
// damaged, and one line on standard error says so and why.
bool openPackage(CArchiveManager& package, const CTextBuffer& executablePath);

}  // namespace qov
