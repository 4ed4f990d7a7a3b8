// The launcher's entry point: a packaged Java application started from its
// single executable file.
#include <cstdio>
#include <string>

#include "archive/archive_manager.h"
#include "config/launch_settings.h"
#include "jvm/jvm_host.h"
#include "jvm/launch_status.h"
#include "launcher/launch_application.h"
#include "launcher/package.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  using namespace qov;
  const std::string executable = platform::executablePath();
  // Never destroyed: at exit a daemon thread of the application may still be
  // reading from it, and the system reclaims the memory and the mapping anyway.
  CArchiveManager& package = *new CArchiveManager(2);
  // Without its archive the application has neither its classes nor its
  // configuration: reported as damage, not as a missing class.
  if (!openPackage(package, executable)) return status::kPackageDamaged;
  const CLaunchSettings settings = readLaunchSettings(executable, package.comment());
  for (const std::string& warning : settings.warnings) std::fprintf(stderr, "qov: %s\n", warning.c_str());
  if (!readPackageEntries(package, settings)) return status::kPackageDamaged;
  CJvmHost host;
  // Returns once the application's last non-daemon thread has ended.
  return launchApplication(settings, host, package, argc - 1, argv + 1);
}
