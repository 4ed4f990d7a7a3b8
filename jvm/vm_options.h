// What the launcher itself must know of the options it hands the virtual
// machine: the value a property option sets, the stack the main thread
// needs, and whether the run writes a class-data archive.
#pragma once

#include <cstddef>

#include "base/string_list.h"

namespace qov {

// The value the last option that starts with prefix gives (the runtime
// takes the last one too); null when none does.
const char* lastValueOf(const CStringList& options, const char* prefix);

// The stack size in bytes that -Xss or -XX:ThreadStackSize asks for, the
// last one given winning; 0 when neither is given or the last one cannot be
// read (the runtime then reports it).
size_t requestedStackSize(const CStringList& options);

// True when the options make the runtime write a class-data archive from
// this run: -XX:ArchiveClassesAtExit, -XX:+AutoCreateSharedArchive,
// -XX:AOTCacheOutput, -XX:AOTMode=record or create, -Xshare:dump. Runtimes
// refuse to do so while a native agent is loaded.
bool dumpsClassData(const CStringList& options);

// True when the options name a class-data archive of the application's own
// to read or write (-XX:SharedArchiveFile, -XX:AOTCache, or any option that
// dumps). Such an archive may hold the application's classes as the
// runtime's application class loader defined them, which the runtime would
// then hand to a system class loader of another kind unless the loader is
// named on the command line.
bool usesClassDataArchive(const CStringList& options);

// The last option that settles class-data sharing itself: one that names
// or writes an archive (see usesClassDataArchive), -Xshare:off,
// -XX:-UseSharedSpaces, -XX:AOTMode, -XX:AOTConfiguration; null when none
// does. The launcher's own class-data cache then stays out of the way.
const char* classDataSharingOption(const CStringList& options);

// True when the run only writes the runtime's base archive (-Xshare:dump)
// and java ends it once the VM exists, without the application.
bool dumpsInsteadOfRunning(const CStringList& options);

}  // namespace qov
