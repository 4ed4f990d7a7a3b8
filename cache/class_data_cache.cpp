#include "cache/class_data_cache.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/trace.h"
#include "cache/cache_cleanup.h"
#include "cache/class_data_archive_name.h"
#include "cache/runtime_release.h"
#include "jvm/vm_options.h"
#include "platform/cache_folder.h"
#include "platform/file_status.h"
#include "platform/path.h"
#include "platform/process.h"

namespace qov {
namespace {

constexpr char kFolderName[] = "class-data";
// Dynamic archives (-XX:ArchiveClassesAtExit) came with Java 13.
constexpr int32_t kFirstRelease = 13;
// An archive takes megabytes to some tens of them; twenty packages and
// runtimes in half a gigabyte. A dump takes seconds, so a temporary file an
// hour old was left by a run that was cut short.
constexpr CacheLimits kLimits{20, int64_t(512) << 20, 3600};
// The runtime's own messages about archives (warnings about classes it
// cannot archive, an archive it refuses) are no business of the user's.
constexpr char kQuietOption[] = "-Xlog:cds=off,cds+dynamic=off";

// The archive this run writes, renamed into place when the process ends.
struct PendingArchive {
  std::string folder;
  std::string temporary;
  std::string final;
};
PendingArchive g_pending;

// Runs after the runtime wrote the archive: at exit, which both a return
// from main (after DestroyJavaVM) and System.exit (after the runtime's own
// exit work) come to.
void renamePendingArchive() {
  const PendingArchive& p = g_pending;
  const std::optional<platform::FileStatus> written = platform::fileStatus((p.folder + p.temporary).c_str());
  if (!written || written->size == 0) {
    trace(1, "class-data cache: the runtime wrote no archive %s%s", p.folder.c_str(), p.temporary.c_str());
    platform::removeCacheFile(p.folder, p.temporary);
    return;
  }
  if (platform::renameCacheFile(p.folder, p.temporary, p.final)) {
    trace(1, "class-data cache: archive %s%s created (%lld bytes)", p.folder.c_str(), p.final.c_str(),
          static_cast<long long>(written->size));
  } else {
    trace(1, "class-data cache: %s%s cannot be renamed to %s", p.folder.c_str(), p.temporary.c_str(), p.final.c_str());
    platform::removeCacheFile(p.folder, p.temporary);
  }
}

// A folder on the class path keeps the runtime from writing the archive,
// and it then ends the process with an error: such a run writes none.
std::string folderOnClassPath(const std::string& classPath) {
  size_t start = 0;
  while (start <= classPath.size()) {
    size_t end = classPath.find(platform::kClassPathSeparator, start);
    if (end == std::string::npos) end = classPath.size();
    const std::string element = classPath.substr(start, end - start);
    const std::optional<platform::FileStatus> status = platform::fileStatus(element.c_str());
    if (status && status->isDirectory) return element;
    start = end + 1;
  }
  return std::string();
}

CacheFileRole roleIn(const std::string& name, const ClassDataArchiveName& archive) {
  switch (classifyArchiveName(name, archive)) {
    case ArchiveNameKind::Same: return CacheFileRole::InUse;
    case ArchiveNameKind::Unfinished: return CacheFileRole::Unfinished;
    case ArchiveNameKind::Replaced: return CacheFileRole::Stale;
    case ArchiveNameKind::OtherOwner: return CacheFileRole::Cached;
    case ArchiveNameKind::Foreign: break;
  }
  return CacheFileRole::Foreign;
}

}  // namespace

std::vector<std::string> classDataCacheOptions(const ClassDataLaunch& launch, const CStringList& configuredOptions) {
  std::vector<std::string> options;
  if (!launch.flat) {
    trace(1, "class-data cache: off: the package is not flat, so its classes come from the support loader, "
             "whose classes the runtime does not archive");
    return options;
  }
  if (const char* own = classDataSharingOption(configuredOptions)) {
    trace(1, "class-data cache: off: the option %s settles class-data sharing", own);
    return options;
  }
  const int32_t release = runtimeFeatureRelease(launch.runtimeLibrary);
  if (release == 0) {
    trace(1, "class-data cache: off: no release file tells the Java version of %s", launch.runtimeLibrary.c_str());
    return options;
  }
  if (release < kFirstRelease) {
    trace(1, "class-data cache: off: Java %d writes no dynamic archives (Java 13 and later do)", int(release));
    return options;
  }
  const std::string folderEntry = folderOnClassPath(launch.classPath);
  if (!folderEntry.empty()) {
    trace(1, "class-data cache: off: the class path holds the folder %s, which the runtime cannot archive",
          folderEntry.c_str());
    return options;
  }
  const std::optional<platform::FileStatus> package = platform::fileStatus(launch.executablePath.c_str());
  const std::optional<platform::FileStatus> runtime = platform::fileStatus(launch.runtimeLibrary.c_str());
  if (!package || !runtime) {
    trace(1, "class-data cache: off: the executable or the runtime library cannot be looked at");
    return options;
  }
  std::string whyNot;
  const std::string folder = platform::openCacheFolder(kFolderName, whyNot);
  if (folder.empty()) {
    trace(1, "class-data cache: refused: %s", whyNot.c_str());
    return options;
  }

  const CSpan<uint8_t>& directory = launch.packageDirectory;
  ClassDataIdentity identity{launch.executablePath, *package,
                             std::string_view(reinterpret_cast<const char*>(directory.data()), size_t(directory.length())),
                             launch.runtimeLibrary, *runtime, {}};
  // Logging options change what the runtime says, not what it archives.
  for (int32_t i = 0; i < configuredOptions.count(); ++i) {
    const char* option = configuredOptions.at(i);
    if (std::strncmp(option, "-Xlog", 5) != 0 && std::strncmp(option, "-verbose", 8) != 0) {
      identity.options.emplace_back(option);
    }
  }
  const ClassDataArchiveName archive = classDataArchiveName(identity);

  if (!tracing(1)) options.emplace_back(kQuietOption);
  const std::string final = archive.fileName();
  if (platform::fileStatus((folder + final).c_str())) {
    trace(1, "class-data cache: Java %d, archive %s%s used (the runtime checks it before mapping it)", int(release),
          folder.c_str(), final.c_str());
    options.push_back("-XX:SharedArchiveFile=" + folder + final);
    return options;
  }
  // The cache grows only here: what a new archive replaces, what cut-short
  // runs left and what the bounds leave no room for goes first.
  const int32_t removed =
      cleanCacheFolder(folder, [&](const std::string& name) { return roleIn(name, archive); }, kLimits);
  if (removed > 0) trace(1, "class-data cache: %d old or unfinished archives removed from %s", int(removed), folder.c_str());
  g_pending = PendingArchive{folder, archive.temporaryName(platform::processId()), final};
  trace(1, "class-data cache: Java %d, no archive %s%s yet: this run writes %s and renames it when the process ends",
        int(release), folder.c_str(), final.c_str(), g_pending.temporary.c_str());
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(renamePendingArchive); });
  options.push_back("-XX:ArchiveClassesAtExit=" + folder + g_pending.temporary);
  return options;
}

}  // namespace qov
