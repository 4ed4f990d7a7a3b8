// A library jar of the package that must be a file: a program that opens
// its own jar with a reader of its own (Jython finds its standard library
// so) cannot read it inside the executable. The package names such a jar
// with the digest of its bytes; it is unpacked once into the user's cache
// (libraries/, one folder per jar, named by that digest) under its own
// file name, and served from there at every start.
#pragma once

#include <string>

namespace qov {

// The path of the file of the library that the package at executablePath
// holds as entry ("libs/jython.jar") with digest: the one in the cache when
// it is whole and nobody else could have written it; else unpacked there
// first. Empty, with why in failure, when there is none to use.
std::string unpackedLibraryFile(const std::string& executablePath, const std::string& digest,
                                const std::string& entry, std::string& failure);

}  // namespace qov
