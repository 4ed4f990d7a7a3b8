// The flat layout: the entries of every packaged jar at the top of the
// package's archive, where the runtime's own application class loader finds
// them, the executable being on the class path. The launcher's search order
// decides which jar's entry a name keeps, as it decides which jar serves a
// name in a package of nested jars.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/shared_entries.h"

namespace qov {

class CZipWriter;

// Writes the entries of jars (the application's jar first) into zip: of
// each name the entry of the first jar in the search order that holds it,
// directories once; the service files merged, each provider once, in search
// order; the application's manifest without Class-Path, saying
// Multi-Release: true when any jar is multi-release, whose versioned entries
// stay where the launcher would serve them; no signature files, no jar
// index, no other manifest. No jar's entry is written under one of
// ownEntries, the names the package writes itself. warn receives what the
// runtime's loader will not do as the launcher did: verify signed jars,
// search the archives nested in a jar, keep a jar's versioned entries
// unserved when the jar is not multi-release. Throws CPackError when a jar's
// entry cannot be read.
void writeFlatEntries(CZipWriter& zip, const std::vector<CPackagedJar>& jars, const std::vector<std::string>& ownEntries,
                      const std::function<void(const std::string&)>& warn);

}  // namespace qov
