#include "cache/unpacked_folder.h"

#include <chrono>
#include <cstdio>
#include <set>

#include "base/sha256.h"
#include "base/trace.h"
#include "cache/cache_cleanup.h"
#include "platform/cache_folder.h"
#include "platform/directory.h"
#include "platform/file.h"
#include "platform/file_status.h"
#include "platform/path.h"
#include "platform/process.h"

namespace qov {
namespace {

// Written last into a folder: what each file was when unpacked.
constexpr char kRecordName[] = ".qov-unpacked";
// Half the digest names the folder: enough against collisions, and short
// beside the deep paths of a runtime's own files.
constexpr size_t kFolderNameDigits = 32;
// The record is touched when older than this, so that the cache can tell
// folders no package has used for long without writing at every start;
// the cache is cleaned then too, and whenever it grows.
constexpr int64_t kTouchSeconds = 24 * 3600;
// Folders go when no package has used them for 30 days, whatever their
// number and size; an unpack or a removal an hour old was cut short.
constexpr CacheLimits kLimits{SIZE_MAX, INT64_MAX, 3600, 30 * 24 * 3600};

// A record's change time before records held one: never a file's own.
constexpr int64_t kChangeUnknown = INT64_MIN;

// A file as unpacked: the record's line.
struct RecordedFile {
  std::string digest;
  int64_t size = 0;
  std::string path;
  int64_t modified = 0;
  int64_t modifiedFraction = 0;
  int64_t changed = kChangeUnknown;
};

// A path inside a folder: relative, no part empty, "." or "..", nothing a
// file system would read as more than a name.
bool isPlainRelativePath(const std::string& path) {
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (const char c : part) {
      if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
    }
    if (end == path.size()) return true;
    start = end + 1;
  }
}

// A record's line: "SIZE MODIFIED FRACTION CHANGED DIGEST PATH", or as
// records were written before they held the change time, without CHANGED.
std::optional<RecordedFile> recordLine(const std::string& line) {
  char digest[65] = {};
  long long size = 0, modified = 0, fraction = 0, changed = kChangeUnknown;
  int consumed = 0;
  const bool withChange = std::sscanf(line.c_str(), "%lld %lld %lld %lld %64s %n", &size, &modified, &fraction,
                                      &changed, digest, &consumed) == 5 &&
                          consumed != 0 && isHexDigest(digest);
  if (!withChange) {
    changed = kChangeUnknown;
    consumed = 0;
    if (std::sscanf(line.c_str(), "%lld %lld %lld %64s %n", &size, &modified, &fraction, digest, &consumed) != 4 ||
        consumed == 0 || !isHexDigest(digest)) {
      return std::nullopt;
    }
  }
  RecordedFile file{digest, size, line.substr(size_t(consumed)), modified, fraction, changed};
  if (!isPlainRelativePath(file.path)) return std::nullopt;
  return file;
}

std::string nativePath(const std::string& folder, const std::string& path) {
  std::string result = folder + path;
  for (size_t i = folder.size(); i < result.size(); ++i) {
    if (result[i] == '/') result[i] = platform::kDirectorySeparator;
  }
  return result;
}

std::string digestOfFile(const std::string& path) {
  platform::CFileMapping mapping;
  if (!mapping.open(path.c_str())) return std::string();
  return sha256Hex(mapping.data(), mapping.size());
}

// The record, written whole under a name of its own and renamed into place
// in one step.
bool writeRecord(const std::string& home, const std::vector<RecordedFile>& files) {
  std::string text;
  for (const RecordedFile& file : files) {
    text += std::to_string(file.size) + " " + std::to_string(file.modified) + " " +
            std::to_string(file.modifiedFraction) + " " + std::to_string(file.changed) + " " + file.digest + " " +
            file.path + "\n";
  }
  const std::string written = std::string(kRecordName) + "." + std::to_string(platform::processId()) + ".tmp";
  platform::removeCacheFile(home, written);
  if (platform::writeNewFile(home + written, reinterpret_cast<const uint8_t*>(text.data()), text.size(), false) &&
      platform::renameCacheFile(home, written, kRecordName)) {
    return true;
  }
  platform::removeCacheFile(home, written);
  return false;
}

std::optional<std::vector<RecordedFile>> readRecord(const std::string& path) {
  platform::CFileMapping mapping;
  if (!mapping.open(path.c_str())) return std::nullopt;
  const std::optional<std::vector<std::string>> lines =
      completeLines(std::string(reinterpret_cast<const char*>(mapping.data()), mapping.size()));
  if (!lines) return std::nullopt;
  std::vector<RecordedFile> files;
  for (const std::string& line : *lines) {
    std::optional<RecordedFile> file = recordLine(line);
    if (!file) return std::nullopt;
    files.push_back(std::move(*file));
  }
  return files;
}

// The first file in home that is not as unpacked; empty when all are. One
// status per file; a file whose size or times differ is read and checked
// against its digest, and when it still matches, the record is written
// again with its times, not to read it at every start. The change time
// catches new bytes behind a size and a modification time put back, which
// no POSIX system lets anyone set back.
std::string firstDamagedFile(const std::string& home) {
  std::optional<std::vector<RecordedFile>> record = readRecord(home + kRecordName);
  if (!record || record->empty()) return home + kRecordName;
  bool changed = false;
  for (RecordedFile& file : *record) {
    const std::string path = nativePath(home, file.path);
    const std::optional<platform::FileStatus> status = platform::fileStatus(path.c_str());
    if (status && !status->isDirectory && status->size == file.size && status->modified == file.modified &&
        status->modifiedFraction == file.modifiedFraction && status->changed == file.changed) {
      continue;
    }
    if (!status || status->size != file.size || digestOfFile(path) != file.digest) return path;
    file.modified = status->modified;
    file.modifiedFraction = status->modifiedFraction;
    file.changed = status->changed;
    changed = true;
  }
  if (changed) writeRecord(home, *record);
  return std::string();
}

// Makes the folders on the way to each file below root, each once.
bool makeParentFolders(const std::string& root, const std::string& path, std::set<std::string>& made) {
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (!made.insert(folder).second) continue;
    if (!platform::makePrivateFolder(nativePath(root, folder))) return false;
  }
  return true;
}

// Unpacks the files into a folder of this process's own beside home and
// renames it into place. False, with why, when the package's files are
// damaged or the cache cannot take them; true also when another start put
// a whole folder in place first.
bool unpack(const std::string& executablePath, const PackedFilesOf& filesOf, const std::string& home,
            std::string& failure) {
  CArchiveManager archive(0);
  if (!archive.open(executablePath.c_str(), CZipReader::Scope::Entries, failure)) {
    failure = executablePath + ": " + failure;
    return false;
  }
  std::vector<CArchiveManager::Location> all;
  archive.entriesOf(0, all);
  PackageEntries package{archive, {}};
  for (const CArchiveManager::Location& where : all) {
    const CTextBuffer name = archive.pathOf(where);
    package.byName.emplace(std::string(name.data(), size_t(name.length())), where);
  }
  const std::optional<std::vector<PackedFile>> files = filesOf(package, failure);
  if (!files) return false;
  for (const PackedFile& file : *files) {
    if (!isHexDigest(file.digest) || !isPlainRelativePath(file.path)) {
      failure = executablePath + " names a file it cannot hold: " + file.path;
      return false;
    }
  }

  const std::string building = home.substr(0, home.size() - 1) + "." + std::to_string(platform::processId()) + ".tmp";
  platform::removeFolderTree(building);
  if (!platform::makePrivateFolder(building)) {
    failure = building + " cannot be made";
    return false;
  }
  const std::string root = building + platform::kDirectorySeparator;
  std::set<std::string> made;
  std::vector<uint8_t> inflated;
  std::vector<RecordedFile> record;
  for (const PackedFile& file : *files) {
    const auto entry = package.byName.find(file.entry);
    const std::string target = nativePath(root, file.path);
    const uint8_t* bytes = nullptr;
    if (entry != package.byName.end() && archive.size(entry->second) == uint64_t(file.size) &&
        archive.bytesInPlace(entry->second, bytes, failure) && !bytes) {
      inflated.resize(size_t(file.size));
      if (archive.read(entry->second, inflated.data(), failure)) bytes = inflated.data();
    }
    if (!bytes || sha256Hex(bytes, size_t(file.size)) != file.digest) {
      failure = file.entry + " in " + executablePath + " does not match its digest";
      platform::removeFolderTree(building);
      return false;
    }
    const std::optional<platform::FileStatus> status =
        makeParentFolders(root, file.path, made) && platform::writeNewFile(target, bytes, size_t(file.size), file.executable)
            ? platform::fileStatus(target.c_str())
            : std::nullopt;
    if (!status) {
      failure = target + " cannot be written";
      platform::removeFolderTree(building);
      return false;
    }
    record.push_back(
        RecordedFile{file.digest, file.size, file.path, status->modified, status->modifiedFraction, status->changed});
  }
  if (!writeRecord(root, record)) {
    failure = root + kRecordName + " cannot be written";
    platform::removeFolderTree(building);
    return false;
  }
  if (!platform::renameFolder(building, home.substr(0, home.size() - 1))) {
    // Another start was first; what it put in place is checked as any is.
    platform::removeFolderTree(building);
    if (!platform::fileStatus(home.c_str())) {
      failure = building + " cannot be renamed into place";
      return false;
    }
  }
  return true;
}

// Takes a folder out of the way in one step, so that a start about to use
// it never finds it half removed, then removes it.
void retire(const std::string& folder) {
  const std::string away = folder + "." + std::to_string(platform::processId()) + ".old";
  if (platform::renameFolder(folder, away)) platform::removeFolderTree(away);
}

// What a folder in the cache is: an unpacked one (its name a digest), one
// being unpacked or removed (the digest, a process number, .tmp or .old),
// or none of the cache's.
CacheFileRole roleOf(const std::string& name, const std::string& inUse) {
  if (name == inUse) return CacheFileRole::InUse;
  const bool named = name.size() >= kFolderNameDigits &&
                     name.find_first_not_of("0123456789abcdef") >= kFolderNameDigits;
  if (!named) return CacheFileRole::Foreign;
  if (name.size() == kFolderNameDigits) return CacheFileRole::Cached;
  const std::string rest = name.substr(kFolderNameDigits);
  const size_t suffix = rest.size() >= 4 ? rest.size() - 4 : 0;
  const bool digits = suffix > 1 && rest[0] == '.' && rest.find_first_not_of("0123456789", 1) == suffix;
  return digits && (rest.compare(suffix, 4, ".tmp") == 0 || rest.compare(suffix, 4, ".old") == 0)
             ? CacheFileRole::Unfinished
             : CacheFileRole::Foreign;
}

// Removes the folders no package has used for long, and what unpacks and
// removals cut short left, never the folder in use.
void cleanFolders(const std::string& folder, const std::string& inUse, const UnpackedKind& kind) {
  std::vector<platform::CacheFile> unpacked;
  platform::listDirectory(folder.c_str(), [&](const char* name, bool isDirectory) {
    if (!isDirectory || roleOf(name, inUse) == CacheFileRole::Foreign) return true;
    const std::string path = folder + name;
    // A folder was last used when its record was last touched.
    const std::string record = path + platform::kDirectorySeparator + kRecordName;
    std::optional<platform::FileStatus> status = platform::fileStatus(record.c_str());
    if (!status) status = platform::fileStatus(path.c_str());
    if (status) unpacked.push_back(platform::CacheFile{name, 0, status->modified});
    return true;
  });
  const auto role = [&](const std::string& name) { return roleOf(name, inUse); };
  for (const std::string& name : filesToRemove(unpacked, role, kLimits, platform::secondsNow())) {
    trace(1, "%s: %s%s removed from the cache", kind.traceName, folder.c_str(), name.c_str());
    if (role(name) == CacheFileRole::Cached) {
      retire(folder + name);
    } else {
      platform::removeFolderTree(folder + name);
    }
  }
}

}  // namespace

bool isHexDigest(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::optional<std::vector<std::string>> completeLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string unpackedFolder(const std::string& executablePath, const UnpackedKind& kind, const std::string& digest,
                           const PackedFilesOf& filesOf, std::string& failure) {
  if (!isHexDigest(digest)) {
    failure = std::string(kind.setting) + " is no SHA-256 digest: " + digest;
    return std::string();
  }
  const std::string folder = platform::openCacheFolder(kind.cacheFolder, failure);
  if (folder.empty()) return std::string();
  const std::string name = digest.substr(0, kFolderNameDigits);
  const std::string home = folder + name + platform::kDirectorySeparator;
  for (int attempt = 0;; ++attempt) {
    if (platform::fileStatus(home.c_str())) {
      if (!platform::folderWritersTrusted(home.substr(0, home.size() - 1), failure)) return std::string();
      const std::string damaged = firstDamagedFile(home);
      if (damaged.empty()) {
        const std::string record = home + kRecordName;
        const std::optional<platform::FileStatus> status = platform::fileStatus(record.c_str());
        if (status && platform::secondsNow() - status->modified > kTouchSeconds) {
          platform::touchFile(record);
          cleanFolders(folder, name, kind);
        }
        trace(1, "%s: %s: whole", kind.traceName, home.c_str());
        return home;
      }
      if (attempt > 0) {
        failure = damaged + " is damaged";
        return std::string();
      }
      trace(1, "%s: %s is damaged: unpacked again", kind.traceName, damaged.c_str());
      retire(folder + name);
    }
    const auto start = std::chrono::steady_clock::now();
    if (!unpack(executablePath, filesOf, home, failure)) return std::string();
    trace(1, "%s: unpacked into %s in %.0f ms", kind.traceName, home.c_str(),
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    cleanFolders(folder, name, kind);
  }
}

}  // namespace qov
