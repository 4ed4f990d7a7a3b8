#include "platform/cache_folder.h"

#include <windows.h>

#include "platform/environment.h"
#include "platform/win32/file_time.h"

namespace qov::platform {
namespace {

// A folder made below the user's profile inherits its access list, which
// admits the user, the system and administrators only; who may write the
// folder is a matter of that list, which is not checked (as for the side file).
bool openPrivateFolder(const std::string& folder, std::string& whyNot) {
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    whyNot = folder + " cannot be made";
    return false;
  }
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    whyNot = folder + " is no folder";
    return false;
  }
  return true;
}

}  // namespace

std::string cacheRoot() {
  const std::optional<std::string> local = environmentVariable("LOCALAPPDATA");
  if (!local || local->empty()) return std::string();
  return *local + "\\qov\\";
}

std::string openCacheFolder(const char* name, std::string& whyNot) {
  const std::string root = cacheRoot();
  if (root.empty()) {
    whyNot = "LOCALAPPDATA names no folder";
    return std::string();
  }
  const std::string folder = root + name;
  if (!openPrivateFolder(root.substr(0, root.size() - 1), whyNot) || !openPrivateFolder(folder, whyNot)) {
    return std::string();
  }
  return folder + "\\";
}

std::vector<CacheFile> listCacheFiles(const std::string& folder) {
  std::vector<CacheFile> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    files.push_back(CacheFile{found.cFileName, (int64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow,
                              win32::secondsSince1970(found.ftLastWriteTime)});
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return files;
}

bool removeCacheFile(const std::string& folder, const std::string& name) {
  return DeleteFileA((folder + name).c_str()) != 0;
}

// A file that a running program has mapped cannot be replaced: the rename
// fails and the file in place stays.
bool renameCacheFile(const std::string& folder, const std::string& from, const std::string& to) {
  return MoveFileExA((folder + from).c_str(), (folder + to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

int64_t secondsNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return win32::secondsSince1970(now);
}

}  // namespace qov::platform
