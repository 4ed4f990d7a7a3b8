#include "launcher/launch_application.h"

#include "base/string_list.h"
#include "config/launcher_config.h"
#include "jre/jvm_library_search.h"
#include "jvm/jvm_host.h"
#include "jvm/launch_status.h"
#include "launcher/messages.h"
#include "launcher/minimum_version.h"

namespace qov {

CLauncherConfig* g_launcherConfig = nullptr;
CJvmHost* g_jvmHost = nullptr;

namespace {

// Adds the values of a repeated key, each after prefix, in configuration order.
void addOptions(CLauncherConfig& config, CJvmHost& host, const char* key, const char* prefix) {
  CStringList values;
  config.scanKey(key, CLauncherConfig::appendExpandedValue, &values, false);
  for (int32_t i = 0; i < values.count(); ++i) host.addOption(concat(CTextBuffer(prefix), values.at(i)).c_str());
}

}  // namespace

int launchApplication(int32_t argc, char** argv) {
  CLauncherConfig& config = *g_launcherConfig;
  CJvmHost& host = *g_jvmHost;

  // The VM receives the options in exactly this order.
  addOptions(config, host, "option", "");
  addOptions(config, host, "property", "-D");
  host.addOption(concat(CTextBuffer("-Djava.class.path="), config.getClassPath()).c_str());
  host.addOption(concat(CTextBuffer("-Dqov.app.path="), config.getApplicationPath()).c_str());
  host.addOption(concat(CTextBuffer("-Dapplication.home="), config.getApplicationHome()).c_str());

  int32_t launchStatus = host.createVm(findJvmLibrary(config).c_str());
  MajorMinor vmVersion;
  MajorMinor required;
  if (launchStatus == status::kSuccess) {
    const CTextBuffer minimum = config.getValue("minjre", false);
    if (minimum.compare("") != 0) {
      CTextBuffer versionText;
      if (!host.queryVmVersion(versionText)) {
        launchStatus = status::kVersionUnknown;
      } else {
        vmVersion = parseMajorMinor(versionText.c_str());
        required = parseMajorMinor(minimum.c_str());
        if (isBelow(vmVersion, required)) launchStatus = status::kVersionTooLow;
      }
    }
  }
  bool mainThrew = false;
  if (launchStatus == status::kSuccess) {
    launchStatus = host.runMainClass(config.getValue("mainclass", true).c_str(), argc, argv, mainThrew);
  }
  if (launchStatus != status::kSuccess) {
    reportLaunchFailure(launchStatus, vmVersion.major, vmVersion.minor, required.major, required.minor);
    return launchStatus;
  }
  return mainThrew ? 1 : 0;
}

}  // namespace qov
