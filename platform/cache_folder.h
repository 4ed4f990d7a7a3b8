// The user's cache: folders of files the launcher can always make again
// (class-data archives, runtimes), one subfolder per kind, kept for the
// user alone. Deleting any of it is always safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qov::platform {

// The folder that holds qov's caches, ending with the separator:
// $XDG_CACHE_HOME/qov/ (an absolute value only), else $HOME/.cache/qov/ on
// POSIX systems; %LOCALAPPDATA%\qov\ on Windows. Empty when the
// environment names no such place.
std::string cacheRoot();

// The subfolder name (one plain name, "class-data") of the cache, made for
// the user alone when missing (mode 0700), the cache folder too. Ending
// with the separator; empty, with the reason in failure, when it cannot be
// made or when someone else could have written the cache folder or the
// subfolder (the rule of platform/file.h's writersTrusted).
std::string openCacheFolder(const char* name, std::string& failure);

// A plain file directly inside a cache folder.
struct CacheFile {
  std::string name;
  int64_t size = 0;
  int64_t modified = 0;  // seconds since 1970
};

// The plain files directly inside folder (a text from openCacheFolder):
// never its subfolders or what they hold.
std::vector<CacheFile> listCacheFiles(const std::string& folder);

// Removes folder + name, a plain file; false when it is not there or stays.
bool removeCacheFile(const std::string& folder, const std::string& name);

// Renames folder + from to folder + to in one step, replacing a file of that
// name: whoever opens the name sees the old file or the new one, never a
// part of either, and on POSIX systems not after a power cut either (the
// file's data is flushed first). False when it cannot be done (on Windows,
// a file in use).
[[nodiscard]] bool renameCacheFile(const std::string& folder, const std::string& from, const std::string& to);

// The time now, in the seconds of CacheFile::modified.
int64_t secondsNow();

// Folders of files kept whole (a runtime): made beside their place, filled,
// renamed into place in one step and removed whole. Paths are complete, with
// no separator at their end.

// Makes the folder at path for the user alone, its parent there already;
// false when it cannot be made or something is there.
[[nodiscard]] bool makePrivateFolder(const std::string& path);

// True when the folder at path is one nobody else could have written (the
// rule of openCacheFolder); otherwise false, with why in failure.
[[nodiscard]] bool folderWritersTrusted(const std::string& path, std::string& failure);

// Writes a new file at path, executable or not; false, with nothing left at
// path, when it cannot be written whole or something is there.
[[nodiscard]] bool writeNewFile(const std::string& path, const uint8_t* data, size_t size, bool executable);

// Renames the folder at from to to in one step; false when a file or a
// folder that holds anything is at to, or it cannot be done.
[[nodiscard]] bool renameFolder(const std::string& from, const std::string& to);

// Removes the folder at path and everything in it, as far as it can; links
// in it are removed, never followed.
void removeFolderTree(const std::string& path);

// Sets the modification time of the file at path to now.
bool touchFile(const std::string& path);

}  // namespace qov::platform
