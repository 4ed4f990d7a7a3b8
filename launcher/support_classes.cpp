#include "launcher/support_classes.h"

#include <vector>

#include "base/text_buffer.h"
#include "jvm/vm_options.h"
#include "natives/class_loader_natives.h"

namespace qov {
namespace {

constexpr char kHandlerPackages[] = "-Djava.protocol.handler.pkgs=";
constexpr char kSystemClassLoaderOption[] = "-Djava.system.class.loader=";
// The runtime looks for the handler of scheme "qov" as PREFIX.qov.Handler.
constexpr char kHandlerPrefix[] = "com.morvelan";
constexpr char kLoaderClass[] = "com.morvelan.qov.ToluvanClassLoader";
// In the order they can be defined: each one refers to the next.
constexpr const char* kSupportClasses[] = {"com/morvelan/qov/Handler$1", "com/morvelan/qov/Handler",
                                           "com/morvelan/qov/ToluvanClassLoader"};

}  // namespace

void addSupportClassOptions(CJvmHost& host, const CTextBuffer& executablePath, bool executableOnClassPath) {
  const char* packages = lastValueOf(host.options(), kHandlerPackages);
  CTextBuffer handlers(kHandlerPackages);
  if (packages && *packages) {
    handlers.append(packages, -1);
    handlers.append('|');
  }
  handlers.append(kHandlerPrefix, -1);
  const bool loaderGiven = lastValueOf(host.options(), kSystemClassLoaderOption) != nullptr;
  host.addOption(handlers.c_str());
  host.bindLoaderNativesWith(bindLoaderNatives);
  if (executableOnClassPath && !loaderGiven) host.nameSystemClassLoader(executablePath.c_str(), kLoaderClass);
}

bool defineSupportClasses(CJvmHost& host, CArchiveManager& package) {
  for (const char* name : kSupportClasses) {
    const CTextBuffer entry = concat(CTextBuffer(name), ".class");
    CArchiveManager::Location where;
    if (!package.locate(entry, CArchiveManager::Match::Exact, where) || where.archive != 0) return false;
    std::vector<uint8_t> bytes;
    if (!package.readWhole(where, bytes)) return false;
    if (!host.defineSystemClass(name, bytes.data(), int32_t(bytes.size()))) return false;
  }
  return true;
}

}  // namespace qov
