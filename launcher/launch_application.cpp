#include "launcher/launch_application.h"

#include <cstring>

#include "base/string_list.h"
#include "jre/jvm_library_search.h"
#include "jvm/launch_status.h"
#include "launcher/messages.h"
#include "launcher/minimum_version.h"
#include "launcher/support_classes.h"

namespace qov {
namespace {

// Adds the values of a repeated key, each after prefix, in configuration order.
void addOptions(const CLauncherConfig& config, CJvmHost& host, const char* key, const char* prefix) {
  CStringList values;
  config.scanKey(key, CLauncherConfig::appendExpandedValue, &values, false);
  for (int32_t i = 0; i < values.count(); ++i) host.addOption(concat(CTextBuffer(prefix), values.at(i)).c_str());
}

}  // namespace

int launchApplication(const CLauncherConfig& config, CJvmHost& host, CArchiveManager& package, int32_t argc,
                      char** argv) {
  // The VM receives the options in exactly this order.
  addOptions(config, host, "option", "");
  addOptions(config, host, "property", "-D");
  host.addOption(concat(CTextBuffer("-Djava.class.path="), config.getClassPath()).c_str());
  host.addOption(concat(CTextBuffer("-Dqov.app.path="), config.getApplicationPath()).c_str());
  host.addOption(concat(CTextBuffer("-Dapplication.home="), config.getApplicationHome()).c_str());
  addSupportClassOptions(host, config.getApplicationPath(), config.executableOnClassPath());

  int32_t launchStatus = host.createVm(findJvmLibrary(config).c_str());
  if (launchStatus == status::kSuccess && !config.executableOnClassPath()) defineSupportClasses(host, package);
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
