#include "launcher/support_classes.h"

#include <cstring>
#include <vector>

#include "base/text_buffer.h"
#include "jvm/vm_options.h"
#include "natives/class_loader_natives.h"

namespace qov {
namespace {

constexpr char kHandlerPackages[] = "-Djava.protocol.handler.pkgs=";
constexpr char kSystemClassLoaderOption[] = "-Djava.system.class.loader=";
// The runtime looks for the handler of a scheme ("jar", "qov") as PREFIX.SCHEME.Handler.
constexpr char kHandlerPrefix[] = "com.morvelan";
constexpr char kLoaderClass[] = "com.morvelan.qov.ToluvanClassLoader";
// Where the support classes lie in the executable's own archive, in the
// order they can be defined: each after its superclass.
constexpr char kSupportClassFolder[] = "com/morvelan/";
constexpr char kClassSuffix[] = ".class";
constexpr char kLoaderEntry[] = "com/morvelan/qov/ToluvanClassLoader";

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
  std::vector<CArchiveManager::Location> entries;
  package.entriesOf(0, entries);
  bool loaderDefined = false;
  for (const CArchiveManager::Location& where : entries) {
    const CTextBuffer path = package.pathOf(where);
    const int32_t nameLength = path.length() - int32_t(sizeof kClassSuffix - 1);
    if (std::strncmp(path.c_str(), kSupportClassFolder, sizeof kSupportClassFolder - 1) != 0 || nameLength <= 0 ||
        std::strcmp(path.c_str() + nameLength, kClassSuffix) != 0) {
      continue;
    }
    const CTextBuffer name = path.left(nameLength);
    std::vector<uint8_t> bytes;
    if (!package.readWhole(where, bytes)) return false;
    if (!host.defineSystemClass(name.c_str(), bytes.data(), int32_t(bytes.size()))) return false;
    loaderDefined = loaderDefined || name.compare(kLoaderEntry) == 0;
  }
  return loaderDefined;
}

}  // namespace qov
