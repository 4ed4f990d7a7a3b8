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

// How a package holds its jars: whole, as entries of its archive, searched
// by the launcher with the archives nested in them; or flat, their entries
// at the top of the archive, searched by the runtime's own loader, which
// looks into no nested archive.
enum class CPackageLayout { NestedJars, Flat };

// What an entry's name makes of it where several jars hold it.
enum class CEntryKind {
  Ordinary,
  Directory,
  Manifest,   // META-INF/MANIFEST.MF
  JarIndex,   // META-INF/INDEX.LIST, the runtime's index of a jar's Class-Path jars
  Signature,  // META-INF/*.SF, .RSA, .DSA, .EC, SIG-*
  Licence,    // any file whose name begins with LICENSE, LICENCE or NOTICE
  Service,    // below META-INF/services/, read from every jar
  ModuleInfo,
};

// The kind of an entry by its name ('/' between its parts), in any case.
CEntryKind entryKind(const std::string& name);

// The jars in the launcher's search order.
std::vector<const CPackagedJar*> inSearchOrder(const std::vector<CPackagedJar>& jars);

// Calls warn once for each pair of archives that hold entries of the same
// names, with their count, one name and the archive that serves them; and,
// when the package carries the support classes (jars nested), once for each
// jar that holds a name of theirs. Entries that every jar may have or that
// the runtime reads from every jar are left out: directories, manifests,
// signature files, service files, module-info, and where jars are nested
// licence and notice files (a flat package keeps one of each name, which is
// worth the warning).
void warnAboutSharedEntries(const std::vector<CPackagedJar>& jars, CPackageLayout layout,
                            const std::function<void(const std::string&)>& warn);

}  // namespace qov
