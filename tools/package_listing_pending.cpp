// TEMPORARY, until the archive's ZIP reader (archive/zip_reader.h) is built
// on this branch: qov-pack links this instead of package_listing.cpp. Delete
// this file and switch the line in tools/CMakeLists.txt marked PENDING.
#include "tools/package_listing.h"

#include "tools/pack_error.h"

namespace qov {

void listPackage(const char*, std::FILE*) { throw CPackError("--list needs the archive's ZIP reader, not built yet"); }

}  // namespace qov
