/*
 * Serves one library entry of the package as a file in the cache. unpackedFolder gets a list
 * holding that entry alone, with the given digest and its size in the archive, and the entry's
 * file name is appended to the folder it returns.
 */
#include "cache/unpacked_library.h"

#include "cache/unpacked_folder.h"

namespace qov {
namespace {

constexpr UnpackedKind kLibraries{"libraries", "unpacklib", "library u"};

}  // namespace

std::string unpackedLibraryFile(const std::string& executablePath, const std::string& digest,
                                const std::string& entry, std::string& failure) {
  // Without a '/', rfind gives npos and npos + 1 wraps to 0, so the whole entry is the name;
  // "libs/jython.jar" gives "jython.jar".
  const std::string name = entry.substr(entry.rfind('/') + 1);
  const std::string folder = unpackedFolder(
      executablePath, kLibraries, digest,
      [&](PackageEntries& package, std::string& why) -> std::optional<std::vector<PackedFile>> {
        const auto found = package.byName.find(entry);
        if (found == package.byName.end()) {
          why = executablePath + " holds no " + entry;
          return std::nullopt;
        }
        return std::vector<PackedFile>{{digest, int64_t(package.archive.size(found->second)), false, name, entry}};
      },
      failure);
  // An empty folder means failure, so the bare name is never returned.
  return folder.empty() ? folder : folder + name;
}

}  // namespace qov
