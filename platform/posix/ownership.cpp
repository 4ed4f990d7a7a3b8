#include "platform/posix/ownership.h"

#include <unistd.h>

namespace qov::platform::posix {

// The same owners ssh and sudo trust for the files that steer them: the
// user, the administrator, and for the side file the executable's owner,
// who could change the executable itself anyway.
bool writersTrusted(const struct stat& info, const char* trustedPath, std::string& failure) {
  if (info.st_mode & (S_IWGRP | S_IWOTH)) {
    failure = "writable by users other than its owner";
    return false;
  }
  if (info.st_uid == 0 || info.st_uid == geteuid()) return true;
  struct stat trusted;
  if (trustedPath && stat(trustedPath, &trusted) == 0 && info.st_uid == trusted.st_uid) return true;
  failure = "owned by user " + std::to_string(info.st_uid) +
            (trustedPath ? ", neither you nor the executable's owner" : ", not you");
  return false;
}

}  // namespace qov::platform::posix
