#include "launcher/package.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "base/trace.h"

namespace qov {

bool openPackage(CArchiveManager& package, const CLauncherConfig& config) {
  const CTextBuffer& executablePath = config.getApplicationPath();
  const bool flat = config.flatLayout();
  const auto start = std::chrono::steady_clock::now();
  std::string failure;
  if (!package.open(executablePath.c_str(), &failure, flat ? CZipReader::Scope::EndOnly : CZipReader::Scope::Entries)) {
    reportDamagedPackage(executablePath.c_str(), failure.c_str());
    return false;
  }
  const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (flat) {
    trace(1, "archive %s opened in %.2f ms: its end only (flat: the runtime's own loader reads the entries)",
          executablePath.c_str(), milliseconds);
  } else {
    trace(1, "archive %s opened in %.2f ms: entries %d, nested archives %d (opened when a lookup reaches them)",
          executablePath.c_str(), milliseconds, int(package.entryCount()), int(package.nestedCount()));
  }
  const CArchiveEnd end = package.end();
  trace(1, "archive: end record at byte %lld, configuration of %u bytes behind it", static_cast<long long>(end.record),
        unsigned(end.commentLength));
  if (end.certificateTableSize) {
    trace(1, "archive: a certificate table of %u bytes at byte %llu passed over (the file is signed)",
          unsigned(end.certificateTableSize), static_cast<unsigned long long>(end.certificateTable));
  }
  return true;
}

void reportDamagedPackage(const char* path, const char* why) {
  std::fprintf(stderr, "qov: the package %s is damaged: %s\n", path, why);
}

}  // namespace qov
