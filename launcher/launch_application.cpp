#include "launcher/launch_application.h"

#include <functional>
#include <string>

#include "base/string_list.h"
#include "base/trace.h"
#include "cache/bundled_runtime.h"
#include "cache/class_data_cache.h"
#include "jre/jvm_library_search.h"
#include "jvm/java_version.h"
#include "jvm/launch_status.h"
#include "jvm/vm_options.h"
#include "launcher/messages.h"
#include "launcher/package.h"
#include "launcher/splash_screen.h"
#include "launcher/support_classes.h"
#include "platform/thread.h"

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

// What the application's main thread needs.
struct MainThreadWork {
  const CLauncherConfig& config;
  CJvmHost& host;
  CArchiveManager& package;
  int32_t argc;
  char** argv;
  bool dumpOnly;  // the run writes the runtime's base archive, as java -Xshare:dump
  bool flat;      // the runtime's own loader serves the application: no support classes
};

// The application's main thread, as java makes it: creates the VM, checks
// the minimum versions, runs main and ends the VM once the application's
// last thread has ended. Returns the process exit status.
int runMainThread(void* work) {
  const MainThreadWork& w = *static_cast<MainThreadWork*>(work);
  int32_t launchStatus = w.host.createVm();
  if (launchStatus == status::kSuccess && !w.flat && !w.config.executableOnClassPath() &&
      !defineSupportClasses(w.host, w.package)) {
    // They come from the package itself: without them it is damaged.
    reportDamagedPackage(w.config.getApplicationPath().c_str(), "its support classes cannot be defined");
    launchStatus = status::kPackageDamaged;
  }
  MajorMinor vmVersion;
  MajorMinor required;
  for (const MinimumRule& rule : kMinimumRules) {
    if (launchStatus != status::kSuccess) break;
    launchStatus = checkMinimum(w.config, w.host, rule, vmVersion, required);
  }
  bool mainThrew = false;
  if (launchStatus == status::kSuccess && !w.dumpOnly) {
    const CJvmHost::MainLoader loader = w.flat ? CJvmHost::MainLoader::System : CJvmHost::MainLoader::Support;
    launchStatus = w.host.runMainClass(w.config.getValue("mainclass", true).c_str(), loader, w.argc, w.argv, mainThrew);
  }
  if (launchStatus != status::kSuccess && launchStatus != status::kPackageDamaged) {
    reportLaunchFailure(launchStatus, vmVersion.major, vmVersion.minor, required.major, required.minor);
  }
  // Returns once the application's last non-daemon thread has ended.
  w.host.shutdown();
  if (launchStatus != status::kSuccess) return launchStatus;
  return mainThrew ? 1 : 0;
}

// The package's class-data archive, when its configuration asks for one
// ("classdatacache on", which a side file may switch off).
void addClassDataCacheOptions(const CLauncherConfig& config, CJvmHost& host, const CArchiveManager& package,
                              const CTextBuffer& runtimeLibrary, bool flat) {
  if (config.getValue("classdatacache", false).compare("on") != 0) return;
  const ClassDataLaunch launch{config.getApplicationPath().c_str(), package.directory(), config.getClassPath().c_str(),
                               runtimeLibrary.c_str(), flat};
  for (const std::string& option : classDataCacheOptions(launch, host.options())) host.addOption(option.c_str());
}

// "sun.java.command" as java sets it: the main class and the arguments, by
// which jps, jcmd and monitoring tools name the application.
CTextBuffer javaCommandOption(const CTextBuffer& mainClass, int32_t argc, char** argv) {
  CTextBuffer option = concat(CTextBuffer("-Dsun.java.command="), mainClass);
  for (int32_t i = 0; i < argc; ++i) {
    option.append(' ');
    option.append(argv[i], -1);
  }
  return option;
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

  const CTextBuffer order = config.getValue("jre_order", false);
  // The runtime the package carries, unpacked when its turn in the search
  // comes; why it could not be is the failure's detail.
  const CTextBuffer bundledDigest = config.getValue("bundledruntime", false);
  std::string bundledFailure;
  std::function<std::string()> bundledHome;
  if (!bundledDigest.empty()) {
    bundledHome = [&] {
      std::string home = bundledRuntimeHome(config.getApplicationPath().c_str(), bundledDigest.c_str(), bundledFailure);
      if (home.empty()) trace(1, "runtime b: none: %s", bundledFailure.c_str());
      return home;
    };
  }
  const CRuntimeSearchResult runtime = findJvmLibrary(order, config.getRuntimeLibrary(), bundledHome);
  // Libraries that exist but suit another architecture, or a carried
  // runtime that is damaged, make a runtime that is there but not valid,
  // rather than none at all.
  const int32_t loadStatus = runtime.library.empty() && (runtime.otherArchitectureSeen || !bundledFailure.empty())
                                 ? status::kRuntimeInvalid
                                 : host.loadRuntime(runtime.library.c_str());
  if (loadStatus != status::kSuccess) {
    reportLaunchFailure(loadStatus, 0, 0, 0, 0, runtime.library.empty() ? bundledFailure.c_str() : nullptr);
    return loadStatus;
  }
  const bool writesArchiveOnly = writesClassDataArchiveOnly();
  if (!writesArchiveOnly) showSplashScreen(config, host, runtime.library);
  const bool flat = config.flatLayout();
  if (!flat) {
    addSupportClassOptions(host, package, config.getApplicationPath(), config.executableOnClassPath());
  } else if (config.executableOnClassPath()) {
    trace(1, "layout flat: the runtime's own class loader serves the application from the executable; "
             "no agent, no support class loader");
  } else {
    trace(1, "layout flat, but the class path cannot name the executable: none of its classes can be loaded");
  }
  addClassDataCacheOptions(config, host, package, runtime.library, flat);
  // A process started to write the archive that finds nothing to write
  // makes no VM.
  if (writesArchiveOnly && !dumpsInsteadOfRunning(host.options())) return 0;
  // The runtime's loader reads a flat package from here on; the pages the
  // launcher read go, not to count twice in the process's memory.
  if (flat) package.close();
  host.addOption(javaCommandOption(config.getValue("mainclass", true), argc, argv).c_str());

  // java runs main on a thread of its own, whose stack is the one -Xss asks
  // for: the first thread's stack is the system's, which the runtime caps.
  const size_t requested = requestedStackSize(host.options());
  const size_t stackSize = requested ? requested : host.defaultStackSize();
  MainThreadWork work{config, host, package, argc, argv, dumpsInsteadOfRunning(host.options()), flat};
  int exitStatus = 0;
  if (!platform::runOnNewThread(stackSize, runMainThread, &work, exitStatus)) {
    trace(1, "no thread with a stack of %zu bytes: main runs on the first thread", stackSize);
    exitStatus = runMainThread(&work);
  }
  return exitStatus;
}

}  // namespace qov
