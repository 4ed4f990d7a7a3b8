// Files of the package that must lie on disk, unpacked once into a folder
// of the user's cache and found there at every later start: a carried
// runtime (its library must be a file), a library jar that reads its own
// file. One folder per set of files, named by a digest, written under a
// name of its own and renamed into place in one step, every file checked
// against its digest while written.
//
// A folder holds the files and, written last, a record of each file's
// size and times when unpacked: modified, and on POSIX systems the status
// change, which no one can set back. A start that finds them unchanged
// takes the file as it is; one that differs is checked against its digest,
// and the folder unpacked again when it no longer matches. Folders no
// package has used for 30 days go, as do what unpacks cut short left.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/archive_manager.h"

namespace qov {

// A file of the package to unpack.
struct PackedFile {
  std::string digest;  // SHA-256 of the bytes, in hexadecimal
  int64_t size = 0;
  bool executable = false;
  std::string path;   // in the folder, '/' between the parts
  std::string entry;  // the package's entry that holds it
};

// The entries of the package's own archive, by name.
struct PackageEntries {
  CArchiveManager& archive;
  std::unordered_map<std::string, CArchiveManager::Location> byName;
};

// The files to unpack, read from the package; none, with why in failure,
// when its record of them is damaged.
using PackedFilesOf = std::function<std::optional<std::vector<PackedFile>>(PackageEntries& package,
                                                                             std::string& failure)>;

// One kind of unpacked folder.
struct UnpackedKind {
  const char* cacheFolder;  // the cache's subfolder that holds such folders: "runtimes"
  const char* setting;      // the setting that names the digest, for a failure: "bundledruntime"
  const char* traceName;    // what the trace calls one: "runtime b"
};

// True for 64 lowercase hexadecimal digits.
bool isHexDigest(const std::string& text);

// The lines of a text, each ending in a line feed (not kept); none when the
// last one lacks its end.
std::optional<std::vector<std::string>> completeLines(const std::string& text);

// The folder (ending with the separator) that the files of the package at
// executablePath, which filesOf lists, are unpacked into for digest: the one
// in the cache when it is whole and nobody else could have written it; else
// unpacked there first, once more when a file was found damaged. Empty, with
// why in failure (one line, naming the file at fault where there is one),
// when there is none to use.
std::string unpackedFolder(const std::string& executablePath, const UnpackedKind& kind, const std::string& digest,
                           const PackedFilesOf& filesOf, std::string& failure);

}  // namespace qov
