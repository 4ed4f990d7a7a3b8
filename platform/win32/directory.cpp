/*
 * Checks whether a wildcard pattern matches any entry, and walks a directory's entries, passing
 * each name and directory flag to a visitor until it returns false.
 */
#include "platform/directory.h"

#include <windows.h>

#include <string>

namespace qov::platform {

bool fileExists(const char* pattern) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

void listDirectory(const char* directory, const std::function<bool(const char* name, bool isDirectory)>& visit) {
  // The pattern is appended directly, so directory must end with a separator.
  const std::string pattern = std::string(directory) + "*.*";
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!visit(found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) break;
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

}  // namespace qov::platform
