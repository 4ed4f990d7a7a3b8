// The launch configuration a package carries as its archive comment.
#pragma once

#include <string>

#include "tools/pack_options.h"

namespace qov {

// One "key value" line per setting, each ending in CR LF, in the key order
// mainclass, minjre, minjava, option, property, classpath, jvmdll,
// bundledruntime, jre_order, splash, layout ("flat" for --flat),
// classdatacache. --runtime-dir gives the jvmdll line of a runtime beside the
// package; runtimeDigest, when not empty, the bundledruntime line of the
// runtime image inside it; splashEntry, when not empty, is the entry of the
// --splash image.
// Throws CPackError for a value the launcher would misread and for a text
// longer than the launcher reads.
std::string configurationText(const CPackOptions& options, const std::string& splashEntry,
                              const std::string& runtimeDigest);

}  // namespace qov
