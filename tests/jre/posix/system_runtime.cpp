#include "tests/jre/system_runtime.h"

#include <filesystem>

#include "tests/support/environment.h"

namespace qov::test {

class SystemRuntime::Record {
public:
  ScopedEnvironment environment;
};

// Without PATH there is no java command; only the distribution's
// default-java link is left, which a test cannot hide.
SystemRuntime::SystemRuntime() : m_record(std::make_unique<Record>()) { m_record->environment.set("PATH", nullptr); }

SystemRuntime::~SystemRuntime() = default;

// A runtime as packages install it: the java on PATH is a link into the
// runtime's bin/ directory.
void SystemRuntime::install(const ScratchDirectory& dir) {
  namespace fs = std::filesystem;
  const std::string java = dir.write("runtime/bin/java", "#!/bin/sh\n");
  fs::permissions(java, fs::perms::owner_exec, fs::perm_options::add);
  dir.write("runtime/lib/server/libjvm.so", "");
  fs::create_directories(dir.file("links"));
  fs::create_symlink(java, dir.file("links/java"));
  m_record->environment.set("PATH", ("/qov-missing-directory::" + dir.file("links")).c_str());
  m_library = (fs::canonical(dir.path()) / "runtime/lib/server/libjvm.so").string();
}

}  // namespace qov::test
