/*
 * Picks and removes cache files in two passes. The first sorts each file by the role the caller
 * gives its name: stale files go at once, unfinished ones only when old, and files in use or
 * cached are totalled by count and bytes. The second pass drops cached files oldest first until
 * the totals fit and no unused file remains.
 */
#include "cache/cache_cleanup.h"

#include <algorithm>

namespace qov {

std::vector<std::string> filesToRemove(const std::vector<platform::CacheFile>& files, const CacheFileRoles& roleOf,
                                       const CacheLimits& limits, int64_t now) {
  std::vector<std::string> removed;
  std::vector<const platform::CacheFile*> cached;
  size_t count = 0;
  int64_t bytes = 0;
  for (const platform::CacheFile& file : files) {
    switch (roleOf(file.name)) {
      case CacheFileRole::Stale:
        removed.push_back(file.name);
        break;
      case CacheFileRole::Unfinished:
        if (now - file.modified > limits.unfinishedSeconds) removed.push_back(file.name);
        break;
      case CacheFileRole::Cached:
        cached.push_back(&file);
        // Cached files count toward the totals just as files in use do, but only cached ones can
        // be removed below.
        [[fallthrough]];
      case CacheFileRole::InUse:
        ++count;
        bytes += file.size;
        break;
      case CacheFileRole::Foreign:
        break;
    }
  }
  // Oldest first; equal times by name, so every process picks the same.
  std::sort(cached.begin(), cached.end(), [](const platform::CacheFile* a, const platform::CacheFile* b) {
    return a->modified != b->modified ? a->modified < b->modified : a->name < b->name;
  });
  for (const platform::CacheFile* file : cached) {
    const bool unused = limits.unusedSeconds > 0 && now - file->modified > limits.unusedSeconds;
    // The list is sorted oldest first, so once a file is young enough and the totals fit, every
    // later file is too. With maxFiles 40 and 42 counted, the two oldest go.
    if (!unused && count <= limits.maxFiles && bytes <= limits.maxBytes) break;
    removed.push_back(file->name);
    --count;
    bytes -= file->size;
  }
  return removed;
}

int32_t cleanCacheFolder(const std::string& folder, const CacheFileRoles& roleOf, const CacheLimits& limits) {
  int32_t count = 0;
  for (const std::string& name : filesToRemove(platform::listCacheFiles(folder), roleOf, limits, platform::secondsNow())) {
    if (platform::removeCacheFile(folder, name)) ++count;
  }
  return count;
}

}  // namespace qov
