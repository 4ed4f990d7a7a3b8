// Makes a package: the launcher image, then a ZIP archive of the
// application's jar, the Java support classes and the libraries, with the
// launch configuration as the archive's comment.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/pack_options.h"

namespace qov {

// Writes options.output, or nothing at all: every failure throws CPackError
// before the file appears. warn receives remarks that do not stop packaging.
void writePackage(const CPackOptions& options, const std::function<void(const std::string&)>& warn);

// Where the launcher image a package for target starts with is looked for
// when none is given, in order: installed beside the running tool, then
// built in the same build tree. windowed picks the Windows GUI variant.
std::vector<std::string> defaultLaunchers(const std::string& target, bool windowed);

}  // namespace qov
