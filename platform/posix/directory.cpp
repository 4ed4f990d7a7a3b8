#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

namespace qov::platform {
namespace {

// A Windows wildcard match: '*' any run of characters, '?' any one; every
// other character, '[' and the backslash too, stands for itself, and a
// leading dot is matched like any other character.
bool matchesWildcards(const char* pattern, const char* name) {
  const char* star = nullptr;    // the last '*' seen
  const char* resume = nullptr;  // where the name goes on if that '*' takes one more
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || *pattern == *name) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace

// As FindFirstFileA reads a path: wildcards act in the last component only,
// so the test lists one directory at most; the directories on the way are
// taken as written. A link counts by its own entry, as a directory listing
// shows it.
bool fileExists(const char* pattern) {
  const std::string_view path(pattern);
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  struct stat info;
  if (name.find_first_of("*?") == std::string_view::npos) return !path.empty() && lstat(pattern, &info) == 0;
  const std::string directory(slash == std::string_view::npos ? std::string_view(".") : path.substr(0, slash + 1));
  const std::string wanted(name);
  DIR* listing = opendir(directory.c_str());
  if (!listing) return false;
  bool found = false;
  while (const dirent* entry = readdir(listing)) {
    if (matchesWildcards(wanted.c_str(), entry->d_name)) {
      found = true;
      break;
    }
  }
  closedir(listing);
  return found;
}

void listDirectory(const char* directory, const std::function<bool(const char* name, bool isDirectory)>& visit) {
  DIR* listing = opendir(directory);
  if (!listing) return;
  while (const dirent* entry = readdir(listing)) {
    // stat follows links, so a link to a directory lists as a directory.
    struct stat info;
    const std::string path = std::string(directory) + entry->d_name;
    const bool isDirectory = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (!visit(entry->d_name, isDirectory)) break;
  }
  closedir(listing);
}

}  // namespace qov::platform
