#include "platform/directory.h"

#include <dirent.h>
#include <glob.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

namespace qov::platform {

// glob(3) gives the Windows reading of a path: '*' and '?' match, and a
// pattern exists when anything matches it. Windows has no bracket
// expressions, so each '[' is made a literal one ("[[]"); backslashes are
// ordinary characters, as they are in Windows patterns; and a leading dot is
// matched like any other character, as Windows matches it.
bool fileExists(const char* pattern) {
  std::string literal;
  for (const char* p = pattern; *p; ++p) literal.append(*p == '[' ? "[[]" : std::string_view(p, 1));
  glob_t matches;
  const bool found = glob(literal.c_str(), GLOB_NOSORT | GLOB_NOESCAPE | GLOB_PERIOD, nullptr, &matches) == 0;
  globfree(&matches);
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
