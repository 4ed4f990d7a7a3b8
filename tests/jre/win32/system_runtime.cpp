#include "tests/jre/system_runtime.h"

#include "platform/java_runtime.h"
#include "platform/path.h"
#include "tests/jre/win32/machine_registry.h"

namespace qov::test {

SystemRuntime::SystemRuntime() { deleteMachineKey(platform::kJavaSoftRuntimeKey); }

SystemRuntime::~SystemRuntime() { deleteMachineKey(platform::kJavaSoftRuntimeKey); }

void SystemRuntime::install(const ScratchDirectory& dir) {
  m_library = dir.write("jre6/bin/client/jvm.dll", "");
  writeMachineValue(platform::kJavaSoftRuntimeKey, "CurrentVersion", "1.6");
  writeMachineValue(std::string(platform::kJavaSoftRuntimeKey) + "\\1.6", "RuntimeLib", m_library);
}

}  // namespace qov::test
