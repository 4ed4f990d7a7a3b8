/*
 * Opens the package appended to the executable in two stages: openPackage reads only the archive's
 * end, where it lies and the comment holding the configuration, and readPackageEntries then reads
 * the entries once the settings from that comment are known. Both stages report a failure as
 * damage through reportDamagedPackage on standard error.
 */
#include "launcher/package.h"

#include <chrono>
#include <cstdio>

#include "base/trace.h"

namespace qov {

bool openPackage(CArchiveManager& package, const std::string& executable) {
  std::string failure;
  // EndOnly reads just the end record and comment, so the settings can decide whether the entries
  // are read at all.
  if (!package.open(executable.c_str(), CZipReader::Scope::EndOnly, failure)) {
    reportDamagedPackage(executable.c_str(), failure.c_str());
    return false;
  }
  const CArchiveEnd end = package.end();
  trace(1, "archive: end record at byte %lld, configuration of %u bytes behind it", static_cast<long long>(end.record),
        unsigned(end.commentLength));
  // A signed file's certificate table is only traced here and never read.
  if (end.certificateTableSize) {
    trace(1, "archive: a certificate table of %u bytes at byte %llu passed over (the file is signed)",
          unsigned(end.certificateTableSize), static_cast<unsigned long long>(end.certificateTable));
  }
  return true;
}

bool readPackageEntries(CArchiveManager& package, const CLaunchSettings& settings) {
  const char* executable = settings.executable.c_str();
  // A flat package succeeds without reading any entry, since the runtime's own loader reads them.
  if (settings.flat) {
    trace(1, "archive %s: its end only (flat: the runtime's own loader reads the entries)", executable);
    return true;
  }
  const auto start = std::chrono::steady_clock::now();
  std::string failure;
  if (!package.readEntries(failure, settings.jarsInGivenOrder)) {
    reportDamagedPackage(executable, failure.c_str());
    return false;
  }
  const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  trace(1, "archive %s: entries %d read in %.2f ms, nested archives %d (opened when a lookup reaches them)",
        executable, int(package.entryCount()), milliseconds, int(package.nestedCount()));
  return true;
}

void reportDamagedPackage(const char* path, const char* why) {
  std::fprintf(stderr, "qov: the package %s is damaged: %s\n", path, why);
}

}  // namespace qov
