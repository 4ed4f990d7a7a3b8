// The runtime a package carries in its archive. A runtime's library must be
// a file and finds its modules beside itself, so the runtime is unpacked
// once, every file checked against its digest, into the user's cache
// (runtimes/, one folder per runtime, named by its manifest's digest), and
// loaded from there at every start.
//
// The package holds the runtime's files as entries "qov-runtime/PATH" and
// the manifest "qov-runtime.manifest": one line per file, "DIGEST SIZE MODE
// PATH" (SHA-256 in hexadecimal, bytes, 755 or 644, '/' between the parts).
// The configuration names the manifest's own digest.
#pragma once

#include <string>

namespace qov {

// The home folder (ending with the separator) of the runtime that the
// executable at executablePath carries, whose manifest has digest: the one
// in the cache when it is whole (its record of every file's size and time
// matches, or the file still matches its digest) and nobody else could have
// written it; else unpacked there first, once more when a file was found
// damaged. Empty, with why in failure (one line, naming the file at fault
// where there is one), when there is none to load.
std::string bundledRuntimeHome(const std::string& executablePath, const std::string& digest, std::string& failure);

}  // namespace qov
