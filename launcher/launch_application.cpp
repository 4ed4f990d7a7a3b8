#include "launcher/launch_application.h"

#include "base/string_list.h"
#include "base/trace.h"
#include "jre/jvm_library_search.h"
#include "jvm/launch_status.h"
#include "launcher/messages.h"
#include "jvm/java_version.h"
#include "launcher/splash_screen.h"
#include "launcher/support_classes.h"

namespace qov {
namespace {

// Adds the values of a repeated key, each after prefix, in configuration order.
void addOptions(const CLauncherConfig& config, CJvmHost& host, const char* key, const char* prefix) {
  CStringList values;
  config.getExpandedValues(key, values);
  for (int32_t i = 0; i < values.count(); ++i) host.addOption(concat(CTextBuffer(prefix), values.at(i)).c_str());
}

// A configured minimum and the VM property it is compared with; both texts
// are read the same way.
struct MinimumRule {
  const char* key;
  const char* property;
  MajorMinor (*read)(const char* text);
};

// "minjre" compares the VM's own version, which for Java 8 and older is the
// VM build (25.x); "minjava" compares the Java version.
const MinimumRule kMinimumRules[] = {
    {"minjre", "java.vm.version", parseMajorMinor},
    {"minjava", kJavaVersionProperty, parseJavaVersion},
};

// Returns a launch status; version and required receive the numbers compared.
int32_t checkMinimum(const CLauncherConfig& config, CJvmHost& host, const MinimumRule& rule, MajorMinor& version,
                     MajorMinor& required) {
  const CTextBuffer minimum = config.getValue(rule.key, false);
  if (minimum.empty()) return status::kSuccess;
  CTextBuffer versionText;
  if (!host.querySystemProperty(rule.property, versionText)) {
    trace(1, "%s cannot be read", rule.property);
    return status::kVersionUnknown;
  }
  version = rule.read(versionText.c_str());
  required = rule.read(minimum.c_str());
  const bool tooLow = isBelow(version, required);
  trace(1, "%s \"%s\" read as %d.%d, %s %d.%d: %s", rule.property, versionText.c_str(), version.major, version.minor,
        rule.key, required.major, required.minor, tooLow ? "too low" : "enough");
  return tooLow ? status::kVersionTooLow : status::kSuccess;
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

  const CTextBuffer order = config.getValue("jre_order", false);
  const CRuntimeSearchResult runtime = findJvmLibrary(order, config.getRuntimeLibrary());
  showSplashScreen(config, host, runtime.library);
  // Libraries that exist but suit another architecture make a runtime that
  // is there but not valid, rather than none at all.
  int32_t launchStatus = runtime.library.empty() && runtime.otherArchitectureSeen
                             ? status::kRuntimeInvalid
                             : host.createVm(runtime.library.c_str());
  if (launchStatus == status::kSuccess && !config.executableOnClassPath()) defineSupportClasses(host, package);
  MajorMinor vmVersion;
  MajorMinor required;
  for (const MinimumRule& rule : kMinimumRules) {
    if (launchStatus != status::kSuccess) break;
    launchStatus = checkMinimum(config, host, rule, vmVersion, required);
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
