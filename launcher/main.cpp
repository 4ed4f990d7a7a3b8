// The launcher's entry point: a packaged Java application started from its
// single executable file.
#include "config/launcher_config.h"
#include "jvm/jvm_host.h"
#include "launcher/launch_application.h"

int main(int argc, char** argv) {
  using namespace qov;
  CLauncherConfig config;
  CJvmHost host;
  g_jvmHost = &host;
  g_launcherConfig = &config;
  const int exitStatus = launchApplication(argc - 1, argv + 1);
  // Returns once the application's last non-daemon thread has ended.
  host.shutdown();
  g_launcherConfig = nullptr;
  g_jvmHost = nullptr;
  return exitStatus;
}
