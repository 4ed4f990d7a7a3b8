// Makes a package: the launcher image, then a ZIP archive of the
// application's jar, the Java support classes and the libraries, with the
// launch configuration as the archive's comment.
#pragma once

#include <functional>
#include <string>

#include "tools/pack_options.h"

namespace qov {

// Writes options.output, or nothing at all: every failure throws CPackError
// before the file appears. warn receives remarks that do not stop packaging.
void writePackage(const CPackOptions& options, const std::function<void(const std::string&)>& warn);

// The launcher image a package for target starts with when none is given:
// the one built in the same build tree as the running tool.
std::string defaultLauncher(const std::string& target);

}  // namespace qov
