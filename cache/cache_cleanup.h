// Keeping a cache folder small: the one clean-up routine of every cache,
// which looks at the plain files of the one folder it is given and nothing
// else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cache_folder.h"

namespace qov {

// What a file of the folder is to the cache that cleans it.
enum class CacheFileRole {
  InUse,       // used by this run: never removed, but it counts against the limits
  Cached,      // removed oldest first while the folder holds too much
  Unfinished,  // being written, or left by a run cut short: removed once old enough
  Stale,       // replaced by a newer one: removed
  Foreign,     // not the cache's: left alone and not counted
};

struct CacheLimits {
  size_t maxFiles = 0;
  int64_t maxBytes = 0;
  // How long a file may stay unfinished before it counts as abandoned.
  int64_t unfinishedSeconds = 0;
  // How long a cached file may go unused (by its time) before it goes
  // whatever the other limits; 0 for no such limit.
  int64_t unusedSeconds = 0;
};

using CacheFileRoles = std::function<CacheFileRole(const std::string& name)>;

// The names of files to remove so that the folder keeps to limits: every
// stale file, unfinished files older than limits.unfinishedSeconds, then
// cached files, oldest first, while the files in use and cached count more
// than limits.maxFiles or limits.maxBytes or the file went unused longer
// than limits.unusedSeconds.
std::vector<std::string> filesToRemove(const std::vector<platform::CacheFile>& files, const CacheFileRoles& roleOf,
                                       const CacheLimits& limits, int64_t now);

// Removes those files of folder (a text from platform::openCacheFolder);
// returns how many went. A file another process removed first is no error.
int32_t cleanCacheFolder(const std::string& folder, const CacheFileRoles& roleOf, const CacheLimits& limits);

}  // namespace qov
