/*
 * Adds the runtime options that put the support classes to work, and defines those classes when
 * the system class loader cannot load them from the executable. addSupportClassOptions extends the
 * handler-package option, hands the package and the unpacked jars to the natives, and passes the
 * support loader with bindLoaderNatives to the host. Only when the executable is on the class path
 * and no loader option was configured does it also name that loader the system class loader, with
 * readSupportClasses as the source of its classes. defineSupportClasses reads the same list and
 * defines the classes in order, stopping at the first one the runtime refuses.
 */
#include "launcher/support_classes.h"

#include <utility>
#include <vector>

#include "base/text_buffer.h"
#include "base/trace.h"
#include "jvm/vm_options.h"
#include "natives/class_loader_natives.h"
#include "support_class_names.h"  // made of java/support_classes.txt

namespace qov {
namespace {

constexpr char kHandlerPackages[] = "-Djava.protocol.handler.pkgs=";
constexpr char kSystemClassLoaderOption[] = "-Djava.system.class.loader=";

// The support classes' files from the package's own entries (archive 0),
// in the order listed; false, traced and files left empty, when one cannot
// be read.
bool readSupportClasses(CArchiveManager& package, std::vector<CClassFile>& files) {
  for (const char* name : support_class::kNames) {
    CArchiveManager::Location where;
    CClassFile file{name, {}};
    std::string failure = "not in the package's own archive";
    // An entry found in any archive other than 0 is refused as well. When the lookup or the
    // archive check fails, the default text in failure is what gets traced.
    if (!package.locate(concat(CTextBuffer(name), ".class"), CArchiveManager::Match::Exact, where) ||
        where.archive != 0 || !package.readWhole(where, file.bytes, failure)) {
      trace(1, "support class %s: %s", name, failure.c_str());
      // A failed read leaves no partial list behind, so a caller gets either every class or none.
      files.clear();
      return false;
    }
    files.push_back(std::move(file));
  }
  return true;
}

}  // namespace

void addSupportClassOptions(CJvmHost& host, CArchiveManager& package, const std::string& executablePath,
                            bool executableOnClassPath, std::vector<JarFile> jarFiles) {
  const char* packages = lastValueOf(host.options(), kHandlerPackages);
  CTextBuffer handlers(kHandlerPackages);
  // Configured prefixes come first, joined by '|'. For example, "a.b" gives "a.b|" followed by
  // kHandlerPrefix, while a missing or empty value leaves only the support prefix.
  if (packages && *packages) {
    handlers.append(packages, -1);
    handlers.append('|');
  }
  handlers.append(support_class::kHandlerPrefix, -1);
  // The loader option is looked up among the options as configured, before this function adds its
  // own.
  const bool loaderGiven = lastValueOf(host.options(), kSystemClassLoaderOption) != nullptr;
  host.addOption(handlers.c_str());
  // The natives dereference the served package on every call, so it is handed over before the
  // loader that calls them is set up.
  serveFrom(package, std::move(jarFiles));
  host.useSupportLoader(support_class::kLoader, bindLoaderNatives);
  if (executableOnClassPath && !loaderGiven) {
    // The callback holds package by reference, so package must outlive every use the host makes of
    // the callback.
    host.nameSystemClassLoader(executablePath.c_str(), [&package](std::vector<CClassFile>& files) {
      return readSupportClasses(package, files);
    });
  }
}

bool defineSupportClasses(CJvmHost& host, CArchiveManager& package) {
  std::vector<CClassFile> files;
  if (!readSupportClasses(package, files)) return false;
  for (const CClassFile& file : files) {
    if (!host.defineSystemClass(file.internalName.c_str(), file.bytes.data(), int32_t(file.bytes.size()))) {
      trace(1, "support class %s: the runtime refused it (its error above)", file.internalName.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace qov
