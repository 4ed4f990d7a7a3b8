// The names of class-data archives in the user's cache. An archive is
// OWNER-STATE.jsa; OWNER-STATE.failed marks one the runtime could not
// write, OWNER-STATE.checked holds the state of the file when a run last
// had it checked whole. OWNER digests the executable's path and the runtime
// library's path, so each package keeps one archive for each runtime it
// runs on; STATE digests what makes an archive stale, so a changed package
// or another build of the runtime never meets an archive made before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_status.h"

namespace qov {

// What an archive is made from.
struct ClassDataIdentity {
  std::string packagePath;
  platform::FileStatus package;
  std::string_view packageDirectory;  // the archive's central directory, end record and comment, as bytes
  std::string runtimeLibrary;
  platform::FileStatus runtime;
  std::vector<std::string> options;  // the configured VM options (heap, collector: the runtime checks some)
};

struct ClassDataArchiveName {
  std::string owner;  // 16 hexadecimal digits
  std::string state;  // 16 hexadecimal digits

  std::string fileName() const;
  // The name of a file on the way to the archive, unique to the process
  // that writes it: the classes a first run records, and the archive the
  // runtime writes from them before it is complete.
  std::string temporaryName(uint32_t processId) const;
  // The name of the mark that the runtime could not write the archive.
  std::string failedName() const;
  // The name of the mark of the archive's state when it was last checked whole.
  std::string checkedName() const;
};

ClassDataArchiveName classDataArchiveName(const ClassDataIdentity& identity);

// What a name in the cache folder is to the archive named.
enum class ArchiveNameKind {
  Same,            // the archive itself
  SameUnfinished,  // a file on the way to the archive itself, or left by a run that was cut short
  SameMark,        // a mark of the archive itself: it could not be written, or when it was checked
  Unfinished,      // one on the way to another archive
  Replaced,        // an archive (or mark) of the same owner and another state: stale
  OtherOwner,      // another package's or another runtime's archive
  Foreign,         // no archive's name at all
};
ArchiveNameKind classifyArchiveName(const std::string& name, const ClassDataArchiveName& archive);

}  // namespace qov
