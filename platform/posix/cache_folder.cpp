#include "platform/cache_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/environment.h"
#include "platform/posix/ownership.h"

namespace qov::platform {
namespace {

// Makes folder (no separator at its end) for the user alone unless it is
// there, then checks that it is a folder nobody else could have written.
// Links are followed: a cache kept on another disk stays usable.
bool openPrivateFolder(const std::string& folder, std::string& failure) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    failure = folder + " cannot be made";
    return false;
  }
  return folderWritersTrusted(folder, failure);
}

}  // namespace

// As the XDG base directories say: a relative XDG_CACHE_HOME is ignored.
std::string cacheRoot() {
  const std::optional<std::string> xdg = environmentVariable("XDG_CACHE_HOME");
  if (xdg && !xdg->empty() && (*xdg)[0] == '/') return *xdg + "/qov/";
  const std::optional<std::string> home = environmentVariable("HOME");
  if (home && !home->empty() && (*home)[0] == '/') return *home + "/.cache/qov/";
  return std::string();
}

std::string openCacheFolder(const char* name, std::string& failure) {
  const std::string root = cacheRoot();
  if (root.empty()) {
    failure = "neither XDG_CACHE_HOME nor HOME names a folder";
    return std::string();
  }
  // The folder above qov/ ($HOME/.cache) is made as the XDG rules ask, if
  // missing; what it lets others do is its owner's affair.
  const std::string parent = root.substr(0, root.size() - 5);
  if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
    failure = parent + " cannot be made";
    return std::string();
  }
  const std::string folder = root + name;
  if (!openPrivateFolder(root.substr(0, root.size() - 1), failure) || !openPrivateFolder(folder, failure)) {
    return std::string();
  }
  return folder + "/";
}

std::vector<CacheFile> listCacheFiles(const std::string& folder) {
  std::vector<CacheFile> files;
  DIR* listing = opendir(folder.c_str());
  if (!listing) return files;
  while (const dirent* entry = readdir(listing)) {
    // lstat: a link is no file of the cache's own and is left alone.
    struct stat info;
    if (lstat((folder + entry->d_name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    files.push_back(CacheFile{entry->d_name, int64_t(info.st_size), int64_t(info.st_mtime)});
  }
  closedir(listing);
  return files;
}

bool removeCacheFile(const std::string& folder, const std::string& name) {
  return unlink((folder + name).c_str()) == 0;
}

// The file's data is on the disk before its new name is: after a power cut
// the name holds the whole file, never blocks the system had yet to write.
bool renameCacheFile(const std::string& folder, const std::string& from, const std::string& to) {
  const int file = open((folder + from).c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  const bool written = fsync(file) == 0;
  close(file);
  return written && std::rename((folder + from).c_str(), (folder + to).c_str()) == 0;
}

int64_t secondsNow() { return int64_t(time(nullptr)); }

bool makePrivateFolder(const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }

bool folderWritersTrusted(const std::string& path, std::string& failure) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    failure = path + " is no folder";
    return false;
  }
  if (posix::writersTrusted(info, nullptr, failure)) return true;
  failure = path + " is " + failure;
  return false;
}

bool writeNewFile(const std::string& path, const uint8_t* data, size_t size, bool executable) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, executable ? 0700 : 0600);
  if (file < 0) return false;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(file, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += size_t(n);
  }
  if (close(file) != 0 || written != size) {
    unlink(path.c_str());
    return false;
  }
  return true;
}

// rename() replaces an empty folder only; the folders renamed here are
// never empty.
bool renameFolder(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void removeFolderTree(const std::string& path) {
  nftw(path.c_str(), [](const char* name, const struct stat*, int, struct FTW*) { remove(name); return 0; }, 16,
       FTW_DEPTH | FTW_PHYS);
}

bool touchFile(const std::string& path) { return utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0; }

}  // namespace qov::platform
