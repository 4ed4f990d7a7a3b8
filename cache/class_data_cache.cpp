#include "cache/class_data_cache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "base/trace.h"
#include "cache/cache_cleanup.h"
#include "cache/class_data_archive_name.h"
#include "cache/class_list.h"
#include "cache/runtime_release.h"
#include "jvm/vm_options.h"
#include "platform/cache_folder.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/file_status.h"
#include "platform/path.h"
#include "platform/process.h"

namespace qov {
namespace {

constexpr char kFolderName[] = "class-data";
// The runtime archives application classes since Java 10; the cache serves
// Java 13 and later, where those archives had settled (and Java 13 added
// its dynamic ones), and leaves the versions before out.
constexpr int32_t kFirstRelease = 13;
// Java 24 links classes ahead of time into an archive when asked.
constexpr int32_t kFirstLinkingRelease = 24;
// Java 25 has its own way: the run records its classes and how its methods
// ran into a configuration as it ends, and an ahead-of-time cache is made
// from that. It starts sooner than an archive of a class list, since its
// compilers begin from the recorded profiles.
constexpr int32_t kFirstAotCacheRelease = 25;
// An archive takes megabytes to some tens of them; twenty packages and
// runtimes in half a gigabyte, each archive with its marks. A recording
// lasts as long as its run, a dump some seconds: a temporary file an hour
// old was left by a run that was cut short, and one ten minutes old is no
// longer worth waiting for.
constexpr CacheLimits kLimits{40, int64_t(512) << 20, 3600};
constexpr int64_t kUnderWaySeconds = 600;
// After a dump the runtime could not finish, later runs go without an
// archive rather than record again at every start, until the package or
// the runtime changes (another archive name) or a day has passed.
constexpr int64_t kFailedSeconds = 24 * 3600;
// The roles of the processes that write an archive, by their environment:
// the recording run's process number, in that of the process it starts to
// write the archive; that process's number, in that of the one it runs to
// dump the archive while it waits.
constexpr char kWriterVariable[] = "QOV_CLASS_DATA_WRITER";
constexpr char kDumperVariable[] = "QOV_CLASS_DATA_DUMPER";
// The runtime's own messages about archives (warnings about classes it
// cannot archive, an archive it refuses, code it cannot reuse) are no
// business of the user's. Java 25 logs them under tags of its own, which
// earlier runtimes refuse.
const char* quietOption(int32_t release) {
  return release >= kFirstAotCacheRelease ? "-Xlog:aot*=off,cds*=off" : "-Xlog:cds*=off";
}

// The classes this run records, for the process it starts when it ends,
// and the mark that process leaves when it cannot write the archive.
struct Recording {
  std::string folder;
  std::string classList;
  std::string failedMark;
};
Recording g_recording;

// The archive this run has the runtime check whole before it maps it, and
// what the check mark will say of it.
struct Check {
  std::string folder;
  std::string archive;
  std::string mark;
  std::string stamp;
};
std::optional<Check> g_check;

// The state of an archive file: a write, a truncation, a copy over it or a
// time set back changes it. A damaged archive crashes the runtime that maps
// it unchecked; checking one whole costs about a millisecond a megabyte, so
// only an archive whose state differs from the one its last check saw is
// checked again.
std::string archiveStamp(const platform::FileStatus& status) {
  return std::to_string(status.size) + " " + std::to_string(status.modified) + " " +
         std::to_string(status.modifiedFraction) + " " + std::to_string(status.changed);
}


bool nonEmptyFile(const std::string& path) {
  const std::optional<platform::FileStatus> status = platform::fileStatus(path.c_str());
  return status && !status->isDirectory && status->size > 0;
}

// At the end of a recording run, whether main returned or called
// System.exit: the process that writes the archive starts.
void startArchiveWriter() {
  const Recording& r = g_recording;
  if (!nonEmptyFile(r.folder + r.classList)) {
    trace(1, "class-data cache: the run recorded no classes in %s%s", r.folder.c_str(), r.classList.c_str());
    platform::removeCacheFile(r.folder, r.classList);
  } else if (platform::startSelfInBackground(kWriterVariable, std::to_string(platform::processId()))) {
    trace(1, "class-data cache: the classes this run loaded are in %s%s; a process of its own writes the archive",
          r.folder.c_str(), r.classList.c_str());
  } else {
    // As a failed dump: where this executable cannot be run again (under a
    // user-mode emulator) every later run would record in vain.
    platform::removeCacheFile(r.folder, r.classList);
    const bool marked = platform::writeNewFile(r.folder + r.failedMark, nullptr, 0, false);
    trace(1, "class-data cache: no process could be started to write the archive; %s%s %s", r.folder.c_str(),
          r.failedMark.c_str(), marked ? "says so to later runs" : "cannot be written, so a later run records again");
  }
}

// A process number from the environment.
std::optional<uint32_t> processIn(const char* variable) {
  const std::optional<std::string> value = platform::environmentVariable(variable);
  if (!value || value->empty() || value->size() > 10) return std::nullopt;
  uint64_t id = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + uint64_t(c - '0');
  }
  if (id > UINT32_MAX) return std::nullopt;
  return uint32_t(id);
}

// Leaves out of the recorded classes those the dump cannot find again
// (classList); false when the list cannot be rewritten.
bool prepareClassList(const std::string& folder, const std::string& classList, const std::string& executable) {
  std::string recorded;
  {
    platform::CFileMapping mapping;
    if (!mapping.open((folder + classList).c_str())) return false;
    recorded.assign(reinterpret_cast<const char*>(mapping.data()), mapping.size());
  }
  size_t dropped = 0;
  const std::string list = classListForDump(recorded, executable, dropped);
  if (dropped == 0) return true;
  trace(1, "class-data cache: %d recorded classes come from other files than the executable and are left out",
        int(dropped));
  platform::removeCacheFile(folder, classList);
  return platform::writeNewFile(folder + classList, reinterpret_cast<const uint8_t*>(list.data()), list.size(),
                                false);
}

// The writing process: runs the process that dumps the archive and waits
// for it, since runtimes end a dump in ways of their own (some end the
// process without its exit handlers), then puts the archive into place. The
// recorded classes go either way; a dump that fails leaves its mark.
void writeArchive(const std::string& folder, const std::string& classList, const ClassDataArchiveName& archive,
                  int32_t release, const std::string& executable) {
  const std::string temporary = archive.temporaryName(platform::processId());
  const std::string final = archive.fileName();
  // A recorded configuration is the runtime's own, and is taken as it is.
  const bool ready = release >= kFirstAotCacheRelease || prepareClassList(folder, classList, executable);
  const std::optional<int> status =
      ready ? platform::runSelf(kDumperVariable, std::to_string(platform::processId())) : std::nullopt;
  platform::removeCacheFile(folder, classList);
  if (status != std::optional<int>(0) || !nonEmptyFile(folder + temporary)) {
    platform::removeCacheFile(folder, temporary);
    const bool marked = platform::writeNewFile(folder + archive.failedName(), nullptr, 0, false);
    trace(1, "class-data cache: the runtime wrote no archive %s%s; %s%s %s", folder.c_str(), temporary.c_str(),
          folder.c_str(), archive.failedName().c_str(),
          marked ? "says so to later runs" : "cannot be written, so a later run records again");
  } else if (platform::renameCacheFile(folder, temporary, final)) {
    trace(1, "class-data cache: archive %s%s created", folder.c_str(), final.c_str());
  } else {
    trace(1, "class-data cache: %s%s cannot be renamed to %s", folder.c_str(), temporary.c_str(), final.c_str());
    platform::removeCacheFile(folder, temporary);
  }
}

// In a process that writes the archive of the classes the run numbered
// recorder recorded: none in the writing process, which runs the one that
// dumps the archive (writeArchive); the runtime's options to dump it in
// that one. Nothing to do when the archive is there already or the
// recorded classes are gone.
std::vector<std::string> optionsToWrite(const std::string& folder, const ClassDataArchiveName& archive,
                                        uint32_t recorder, int32_t release, const std::string& executable) {
  std::vector<std::string> options;
  const std::string classList = archive.temporaryName(recorder);
  const std::string final = archive.fileName();
  const bool archiveExists = platform::fileStatus((folder + final).c_str()).has_value();
  if (archiveExists || !nonEmptyFile(folder + classList)) {
    trace(1, "class-data cache: nothing to write: %s%s %s", folder.c_str(),
          archiveExists ? final.c_str() : classList.c_str(), archiveExists ? "is there" : "is missing or empty");
    platform::removeCacheFile(folder, classList);
    return options;
  }
  const std::optional<uint32_t> writer = processIn(kDumperVariable);
  if (!writer) {
    writeArchive(folder, classList, archive, release, executable);
    return options;
  }
  const std::string temporary = archive.temporaryName(*writer);
  trace(1, "class-data cache: Java %d, dumping %s%s from the classes in %s", int(release), folder.c_str(),
        temporary.c_str(), classList.c_str());
  if (!tracing(1)) options.emplace_back(quietOption(release));
  if (release >= kFirstAotCacheRelease) {
    options.emplace_back("-XX:AOTMode=create");
    options.push_back("-XX:AOTConfiguration=" + folder + classList);
    options.push_back("-XX:AOTCache=" + folder + temporary);
    return options;
  }
  options.emplace_back("-Xshare:dump");
  options.push_back("-XX:SharedClassListFile=" + folder + classList);
  options.push_back("-XX:SharedArchiveFile=" + folder + temporary);
  if (release >= kFirstLinkingRelease) options.emplace_back("-XX:+AOTClassLinking");
  return options;
}

// Whether another run records the classes for the archive, or writes it:
// a file on its way to the archive that is young enough.
bool archiveUnderWay(const std::string& folder, const ClassDataArchiveName& archive) {
  const int64_t now = platform::secondsNow();
  for (const platform::CacheFile& file : platform::listCacheFiles(folder)) {
    if (classifyArchiveName(file.name, archive) == ArchiveNameKind::SameUnfinished &&
        now - file.modified < kUnderWaySeconds) {
      return true;
    }
  }
  return false;
}

// A folder on the class path keeps the runtime from archiving the class
// path: such a run has no archive.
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
    case ArchiveNameKind::Same:
    case ArchiveNameKind::SameMark: return CacheFileRole::InUse;
    case ArchiveNameKind::SameUnfinished:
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
    trace(1, "class-data cache: off: Java %d is older than the cache serves (Java 13 and later)", int(release));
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
  std::string failure;
  const std::string folder = platform::openCacheFolder(kFolderName, failure);
  if (folder.empty()) {
    trace(1, "class-data cache: refused: %s", failure.c_str());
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

  if (const std::optional<uint32_t> recorder = processIn(kWriterVariable)) {
    return optionsToWrite(folder, archive, *recorder, release, launch.executablePath);
  }
  const std::string final = archive.fileName();
  if (const std::optional<platform::FileStatus> status = platform::fileStatus((folder + final).c_str())) {
    if (!tracing(1)) options.emplace_back(quietOption(release));
    options.push_back((release >= kFirstAotCacheRelease ? "-XX:AOTCache=" : "-XX:SharedArchiveFile=") + folder + final);
    const std::string stamp = archiveStamp(*status);
    // A stamp is some tens of bytes: more read is no stamp.
    if (platform::readFileStart((folder + archive.checkedName()).c_str(), 128) == stamp) {
      trace(1, "class-data cache: Java %d, archive %s%s used, unchanged since it was checked whole", int(release),
            folder.c_str(), final.c_str());
      return options;
    }
    trace(1, "class-data cache: Java %d, archive %s%s used, checked whole first: it is new, or changed since its "
             "last check", int(release), folder.c_str(), final.c_str());
    options.emplace_back("-XX:+VerifySharedSpaces");
    g_check = Check{folder, final, archive.checkedName(), stamp};
    return options;
  }
  const std::optional<platform::FileStatus> failed = platform::fileStatus((folder + archive.failedName()).c_str());
  if (failed && platform::secondsNow() - failed->modified < kFailedSeconds) {
    trace(1, "class-data cache: Java %d, the runtime could not write archive %s%s (%s): this run goes without",
          int(release), folder.c_str(), final.c_str(), archive.failedName().c_str());
    return options;
  }
  if (failed) platform::removeCacheFile(folder, archive.failedName());
  if (archiveUnderWay(folder, archive)) {
    trace(1, "class-data cache: Java %d, archive %s%s under way in another process: this run goes without",
          int(release), folder.c_str(), final.c_str());
    return options;
  }
  // The cache grows only from here: what a new archive replaces, what
  // cut-short runs left and what the bounds leave no room for goes first.
  const int32_t removed =
      cleanCacheFolder(folder, [&](const std::string& name) { return roleIn(name, archive); }, kLimits);
  if (removed > 0) trace(1, "class-data cache: %d old or unfinished archives removed from %s", int(removed), folder.c_str());
  g_recording = Recording{folder, archive.temporaryName(platform::processId()), archive.failedName()};
  trace(1, "class-data cache: Java %d, no archive %s%s yet: this run records the classes it loads in %s", int(release),
        folder.c_str(), final.c_str(), g_recording.classList.c_str());
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(startArchiveWriter); });
  if (release < kFirstAotCacheRelease) {
    options.push_back("-XX:DumpLoadedClassList=" + folder + g_recording.classList);
    return options;
  }
  // The runtime says on its console that it recorded the configuration, a
  // line that is not the application's; tracing shows it.
  if (!tracing(1)) {
    options.emplace_back(quietOption(release));
    options.emplace_back("-XX:+UnlockDiagnosticVMOptions");
    options.emplace_back("-XX:-DisplayVMOutput");
  }
  options.emplace_back("-XX:AOTMode=record");
  options.push_back("-XX:AOTConfiguration=" + folder + g_recording.classList);
  return options;
}

bool writesClassDataArchiveOnly() { return processIn(kWriterVariable).has_value(); }

bool checksClassDataArchive() { return g_check.has_value(); }

void settleCheckedArchive(bool mapped) {
  if (!g_check) return;
  const Check check = *g_check;
  g_check.reset();
  platform::removeCacheFile(check.folder, check.mark);
  if (!mapped) {
    platform::removeCacheFile(check.folder, check.archive);
    trace(1, "class-data cache: the runtime refused archive %s%s (damaged, or not its own): removed, a later run "
             "writes it again", check.folder.c_str(), check.archive.c_str());
    return;
  }
  const bool marked = platform::writeNewFile(check.folder + check.mark,
                                             reinterpret_cast<const uint8_t*>(check.stamp.data()), check.stamp.size(),
                                             false);
  trace(1, "class-data cache: archive %s%s is whole%s", check.folder.c_str(), check.archive.c_str(),
        marked ? "; later runs map it unchecked while it stays as it is" : "");
}

}  // namespace qov
