#include "platform/cache_folder.h"

#include <windows.h>

#include <algorithm>

#include "platform/environment.h"
#include "platform/win32/file_time.h"

namespace qov::platform {
namespace {

// A folder made below the user's profile inherits its access list, which
// admits the user, the system and administrators only; who may write the
// folder is a matter of that list, which is not checked (as for the side file).
bool openPrivateFolder(const std::string& folder, std::string& failure) {
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    failure = folder + " cannot be made";
    return false;
  }
  return folderWritersTrusted(folder, failure);
}

}  // namespace

std::string cacheRoot() {
  const std::optional<std::string> local = environmentVariable("LOCALAPPDATA");
  if (!local || local->empty()) return std::string();
  return *local + "\\qov\\";
}

std::string openCacheFolder(const char* name, std::string& failure) {
  const std::string root = cacheRoot();
  if (root.empty()) {
    failure = "LOCALAPPDATA names no folder";
    return std::string();
  }
  const std::string folder = root + name;
  if (!openPrivateFolder(root.substr(0, root.size() - 1), failure) || !openPrivateFolder(folder, failure)) {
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

bool makePrivateFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

// As openPrivateFolder: the access list is the profile's.
bool folderWritersTrusted(const std::string& path, std::string& failure) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    failure = path + " is no folder";
    return false;
  }
  return true;
}

// Whether a file may run is not the file's affair on Windows.
bool writeNewFile(const std::string& path, const uint8_t* data, size_t size, bool) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  size_t written = 0;
  while (written < size) {
    const DWORD chunk = DWORD(std::min<size_t>(size - written, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(file, data + written, chunk, &n, nullptr) || n == 0) break;
    written += n;
  }
  const bool closed = CloseHandle(file) != 0;
  if (!closed || written != size) {
    DeleteFileA(path.c_str());
    return false;
  }
  return true;
}

bool renameFolder(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), 0) != 0;
}

void removeFolderTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      // A junction or a link is removed itself, never what it leads to.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        removeFolderTree(child);
      } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryA(child.c_str());
      } else {
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

bool touchFile(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const bool set = SetFileTime(file, nullptr, nullptr, &now) != 0;
  CloseHandle(file);
  return set;
}

}  // namespace qov::platform
