#include "launcher/launch_application.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/trace.h"
#include "cache/bundled_runtime.h"
#include "cache/class_data_cache.h"
#include "cache/unpacked_library.h"
#include "jre/jvm_library_search.h"
#include "jvm/java_version.h"
#include "jvm/launch_status.h"
#include "jvm/vm_options.h"
#include "launcher/messages.h"
#include "launcher/package.h"
#include "launcher/splash_screen.h"
#include "launcher/support_classes.h"
#include "platform/thread.h"
#include "setting_keys.h"  // made of config/setting_keys.txt

namespace qov {
namespace {

// Adds each value after prefix, in order.
void addOptions(CJvmHost& host, const std::vector<std::string>& values, const std::string& prefix) {
  for (const std::string& value : values) host.addOption((prefix + value).c_str());
}

// A configured minimum and the VM property it is compared with; both texts
// are read the same way.
struct MinimumRule {
  setting::Key key;
  std::string CLaunchSettings::*minimum;
  const char* property;
  MajorMinor (*read)(const char* text);
};

// "minjre" compares the VM's own version, which for Java 8 and older is the
// VM build (25.x); "minjava" compares the Java version.
const MinimumRule kMinimumRules[] = {
    {setting::Key::Minjre, &CLaunchSettings::minimumJre, "java.vm.version", parseMajorMinor},
    {setting::Key::Minjava, &CLaunchSettings::minimumJava, kJavaVersionProperty, parseJavaVersion},
};

// Returns a launch status; version and required receive the numbers compared.
int32_t checkMinimum(const CLaunchSettings& settings, CJvmHost& host, const MinimumRule& rule, MajorMinor& version,
                     MajorMinor& required) {
  const std::string& minimum = settings.*rule.minimum;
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
        setting::nameOf(rule.key), required.major, required.minor, tooLow ? "too low" : "enough");
  return tooLow ? status::kVersionTooLow : status::kSuccess;
}

// What the application's main thread needs.
struct MainThreadWork {
  const CLaunchSettings& settings;
  CJvmHost& host;
  CArchiveManager& package;
  int32_t argc;
  char** argv;
  bool dumpOnly;  // the run only writes an archive: java -Xshare:dump, or the class-data cache's
};

// The application's main thread, as java makes it: creates the VM, checks
// the minimum versions, runs main and ends the VM once the application's
// last thread has ended. Returns the process exit status.
int runMainThread(void* work) {
  const MainThreadWork& w = *static_cast<MainThreadWork*>(work);
  int32_t launchStatus = w.host.createVm();
  const CLaunchSettings& settings = w.settings;
  // The support classes come from the package itself: defined now where the
  // class path cannot name it, else by the boot loader as the runtime
  // started (or found on the class path). Without them it is damaged.
  if (launchStatus == status::kSuccess && !settings.flat &&
      (settings.executableOnClassPath ? bootClassesRefused() : !defineSupportClasses(w.host, w.package))) {
    reportDamagedPackage(settings.executable.c_str(), "its support classes cannot be defined");
    launchStatus = status::kPackageDamaged;
  }
  if (launchStatus == status::kSuccess && checksClassDataArchive()) {
    // The runtime says "sharing" in java.vm.info once it mapped an archive.
    CTextBuffer vmInfo;
    if (w.host.querySystemProperty("java.vm.info", vmInfo)) {
      settleCheckedArchive(std::strstr(vmInfo.c_str(), "sharing") != nullptr);
    }
  }
  MajorMinor vmVersion;
  MajorMinor required;
  for (const MinimumRule& rule : kMinimumRules) {
    if (launchStatus != status::kSuccess) break;
    launchStatus = checkMinimum(settings, w.host, rule, vmVersion, required);
  }
  bool mainThrew = false;
  if (launchStatus == status::kSuccess && !w.dumpOnly) {
    const CJvmHost::MainLoader loader =
        settings.flat ? CJvmHost::MainLoader::System : CJvmHost::MainLoader::Support;
    launchStatus = w.host.runMainClass(settings.mainClass.c_str(), loader, w.argc, w.argv, mainThrew);
  }
  if (launchStatus != status::kSuccess && launchStatus != status::kPackageDamaged) {
    reportLaunchFailure(launchStatus, vmVersion.major, vmVersion.minor, required.major, required.minor);
  }
  // Returns once the application's last non-daemon thread has ended.
  w.host.shutdown();
  if (launchStatus != status::kSuccess) return launchStatus;
  return mainThrew ? 1 : 0;
}

// The package's class-data archive, when its settings ask for one; whether
// that added options.
bool addClassDataCacheOptions(const CLaunchSettings& settings, CJvmHost& host, const CArchiveManager& package,
                              const CTextBuffer& runtimeLibrary) {
  if (!settings.classDataCache) return false;
  const ClassDataLaunch launch{settings.executable, package.directory(), settings.classPath, runtimeLibrary.c_str(),
                               settings.flat};
  const std::vector<std::string> options = classDataCacheOptions(launch, host.options());
  for (const std::string& option : options) host.addOption(option.c_str());
  return !options.empty();
}

// "sun.java.command" as java sets it: the main class and the arguments, by
// which jps, jcmd and monitoring tools name the application.
std::string javaCommandOption(const std::string& mainClass, int32_t argc, char** argv) {
  std::string option = "-Dsun.java.command=" + mainClass;
  for (int32_t i = 0; i < argc; ++i) {
    option += ' ';
    option += argv[i];
  }
  return option;
}

// The library jars that files of their own stand for, unpacked into the
// cache. One the cache cannot take is served from inside the executable,
// as every other jar is: the cache never stops a package.
std::vector<JarFile> unpackLibraries(const CLaunchSettings& settings) {
  std::vector<JarFile> files;
  for (const UnpackedLibrary& library : settings.unpackedLibraries) {
    std::string failure;
    const std::string path = unpackedLibraryFile(settings.executable, library.digest, library.entry, failure);
    if (path.empty()) {
      trace(1, "library u: %s is served from the executable: %s", library.entry.c_str(), failure.c_str());
    } else {
      files.push_back({library.entry, path});
    }
  }
  return files;
}

}  // namespace

int launchApplication(const CLaunchSettings& settings, CJvmHost& host, CArchiveManager& package, int32_t argc,
                      char** argv) {
  // The VM receives the options in exactly this order.
  addOptions(host, settings.options, "");
  addOptions(host, settings.properties, "-D");
  host.addOption(("-Djava.class.path=" + settings.classPath).c_str());
  host.addOption(("-Dqov.app.path=" + settings.executable).c_str());
  host.addOption(("-Dapplication.home=" + settings.applicationHome).c_str());

  // The runtime the package carries, unpacked when its turn in the search
  // comes; why it could not be is the failure's detail.
  std::string bundledFailure;
  std::function<std::string()> bundledHome;
  if (!settings.bundledRuntimeDigest.empty()) {
    bundledHome = [&] {
      std::string home = bundledRuntimeHome(settings.executable, settings.bundledRuntimeDigest, bundledFailure);
      if (home.empty()) trace(1, "runtime b: none: %s", bundledFailure.c_str());
      return home;
    };
  }
  const CRuntimeSearchResult runtime = findJvmLibrary(CTextBuffer(settings.runtimeOrder.c_str()),
                                                      CTextBuffer(settings.runtimeLibrary.c_str()), bundledHome);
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
  if (!writesArchiveOnly) showSplashScreen(settings, host, runtime.library);
  if (!settings.flat) {
    addSupportClassOptions(host, package, settings.executable, settings.executableOnClassPath,
                           unpackLibraries(settings));
  } else if (settings.executableOnClassPath) {
    trace(1, "layout flat: the runtime's own class loader serves the application from the executable; "
             "no agent, no support class loader");
  } else {
    trace(1, "layout flat, but the class path cannot name the executable: none of its classes can be loaded");
  }
  // A process started to write the archive makes a VM only to dump one.
  if (!addClassDataCacheOptions(settings, host, package, runtime.library) && writesArchiveOnly) return 0;
  // The runtime's loader reads a flat package from here on; the pages the
  // launcher read go, not to count twice in the process's memory.
  if (settings.flat) package.close();
  host.addOption(javaCommandOption(settings.mainClass, argc, argv).c_str());

  // java runs main on a thread of its own, whose stack is the one -Xss asks
  // for: the first thread's stack is the system's, which the runtime caps.
  const size_t requested = requestedStackSize(host.options());
  const size_t stackSize = requested ? requested : host.defaultStackSize();
  MainThreadWork work{settings, host, package, argc, argv, writesArchiveOnly || dumpsInsteadOfRunning(host.options())};
  int exitStatus = 0;
  if (!platform::runOnNewThread(stackSize, runMainThread, &work, exitStatus)) {
    trace(1, "no thread with a stack of %llu bytes: main runs on the first thread",
          static_cast<unsigned long long>(stackSize));
    exitStatus = runMainThread(&work);
  }
  return exitStatus;
}

}  // namespace qov
