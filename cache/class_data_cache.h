// The package's class-data archive in the user's cache. Only for a flat
// package (its classes come from the runtime's own application class
// loader, whose classes the runtime archives) on Java 13 and later.
//
// The first run on a runtime records the classes it loads, which costs it
// little; when it ends, it starts the executable again in the background,
// and that process has a third one dump an archive of those classes, waits
// for it and puts the archive into place. Later runs map the archive and
// start sooner. Writing an archive in the application's own process would
// make its first start several times slower. On Java 25 the archive is the
// runtime's ahead-of-time cache: what the first run records is the runtime's
// configuration of it, written as that run ends (some seconds for a large
// framework), and the cache holds the profiles of its methods too.
//
// A damaged archive would crash every start that maps it, so the runtime
// checks an archive whole the first time it is used and whenever the file
// changed since (settleCheckedArchive).
#pragma once

#include <string>
#include <vector>

#include "base/buffer.h"
#include "base/string_list.h"

namespace qov {

// What the launch knows that the cache needs.
struct ClassDataLaunch {
  std::string executablePath;
  CSpan<uint8_t> packageDirectory;  // the opened package's central directory and end record
  std::string classPath;   // java.class.path as the VM gets it
  std::string runtimeLibrary;
  bool flat = false;
};

// The options that make this run use the package's archive, record the
// classes for it when there is none yet, or, in the process a recording run
// started, write it; none when the cache stays out (an older Java, a
// package that is not flat, options that settle class-data sharing
// themselves, a cache folder others could have written, an archive under
// way). Every decision is traced. What a run records or writes is finished
// when the process ends, whether main returned or called System.exit.
std::vector<std::string> classDataCacheOptions(const ClassDataLaunch& launch, const CStringList& configuredOptions);

// Whether this run has the runtime check the archive whole before mapping
// it (it is new, or changed since its last check); then, once the VM
// exists, settleCheckedArchive says whether the runtime mapped it.
bool checksClassDataArchive();
// The end of that check: an archive the runtime mapped is marked as whole
// for later runs, which then map it unchecked while it stays as it is; one
// it refused (damaged, or another build's) is removed, and a later first
// run writes it again. This run goes on either way.
void settleCheckedArchive(bool mapped);

// Whether this process was started to write the archive (by a recording
// run, or by the process that writes it), and so runs nothing else: no
// splash screen, no main class.
bool writesClassDataArchiveOnly();

}  // namespace qov
