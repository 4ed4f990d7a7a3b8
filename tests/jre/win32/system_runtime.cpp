/*
 * Windows side of SystemRuntime: it hides the system's runtime record by redirecting
 * HKEY_LOCAL_MACHINE to an empty private registry, and install writes a legacy JavaSoft record
 * there.
 */
#include "tests/jre/system_runtime.h"

#include "tests/jre/win32/private_machine_registry.h"

namespace qov::test {

class SystemRuntime::Record {
public:
  PrivateMachineRegistry registry;
};

// The private registry starts empty: no runtime is recorded.
SystemRuntime::SystemRuntime() : m_record(std::make_unique<Record>()) {}

// Destroying the Record ends the redirection and removes the private registry.
SystemRuntime::~SystemRuntime() = default;

void SystemRuntime::install(const ScratchDirectory& dir) {
  // RuntimeLib will name this file, so library() is the path the search reports.
  m_library = dir.write("jre6/bin/client/jvm.dll", "");
  const std::string key = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
  m_record->registry.write(key, "CurrentVersion", "1.6");
  m_record->registry.write(key + "\\1.6", "RuntimeLib", m_library);
}

}  // namespace qov::test
