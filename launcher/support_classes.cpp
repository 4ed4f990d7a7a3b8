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

}  // namespace

void addSupportClassOptions(CJvmHost& host, CArchiveManager& package, const std::string& executablePath,
                            bool executableOnClassPath, std::vector<JarFile> jarFiles) {
  const char* packages = lastValueOf(host.options(), kHandlerPackages);
  CTextBuffer handlers(kHandlerPackages);
  if (packages && *packages) {
    handlers.append(packages, -1);
    handlers.append('|');
  }
  handlers.append(support_class::kHandlerPrefix, -1);
  const bool loaderGiven = lastValueOf(host.options(), kSystemClassLoaderOption) != nullptr;
  host.addOption(handlers.c_str());
  serveFrom(package, std::move(jarFiles));
  host.useSupportLoader(support_class::kLoader, bindLoaderNatives);
  if (executableOnClassPath && !loaderGiven) host.nameSystemClassLoader(executablePath.c_str());
}

bool defineSupportClasses(CJvmHost& host, CArchiveManager& package) {
  // Each from the package's own entries (archive 0), in the order listed.
  for (const char* name : support_class::kNames) {
    CArchiveManager::Location where;
    std::vector<uint8_t> bytes;
    std::string failure;
    if (!package.locate(concat(CTextBuffer(name), ".class"), CArchiveManager::Match::Exact, where) ||
        where.archive != 0) {
      failure = "not in the package's own archive";
    } else if (package.readWhole(where, bytes, failure) &&
               !host.defineSystemClass(name, bytes.data(), int32_t(bytes.size()))) {
      failure = "the runtime refused it (its error above)";
    }
    if (!failure.empty()) {
      trace(1, "support class %s: %s", name, failure.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace qov
