// The launcher's entry point: a packaged Java application started from its
// single executable file.
#include "archive/archive_manager.h"
#include "config/launcher_config.h"
#include "jvm/jvm_host.h"
#include "jvm/launch_status.h"
#include "launcher/launch_application.h"
#include "launcher/package.h"

int main(int argc, char** argv) {
  using namespace qov;
  const CLauncherConfig config;
  // Never destroyed: at exit a daemon thread of the application may still be
  // reading from it, and the system reclaims the memory and the mapping anyway.
  CArchiveManager& package = *new CArchiveManager(2);
  // Without its archive the application has neither its classes nor,
  // mostly, its configuration: reported as damage, not as a missing class.
  if (!openPackage(package, config)) return status::kPackageDamaged;
  CJvmHost host;
  // Returns once the application's last non-daemon thread has ended.
  return launchApplication(config, host, package, argc - 1, argv + 1);
}
