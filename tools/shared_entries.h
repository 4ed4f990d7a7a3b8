// Classes and resources that more than one packaged jar holds. The launcher
// serves each name from the first archive of its search order that holds
// it: the package's own entries, then the jars by entry name (the shorter
// first, equal lengths in byte order), each followed by the archives nested
// in it. The other copies are never read, which is worth a warning.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archive/zip_reader.h"

namespace qov {

struct CPackagedJar {
  std::string entryName;  // in the package: APP.jar, libs/NAME.jar
  const CZipReader* directory;
};

// Calls warn once for each pair of archives that hold entries of the same
// names, with their count, one name and the archive that serves them; and
// once for each jar that holds a name of the package's own support classes.
// Entries that every jar may have or that the runtime reads from every jar
// are left out: directories, manifests, signature files, licence and notice
// files, service files, module-info.
void warnAboutSharedEntries(const std::vector<CPackagedJar>& jars,
                            const std::function<void(const std::string&)>& warn);

}  // namespace qov
