// The runtime that the system itself names, as the "s" search method finds
// it: a registry entry on Windows, the java command on PATH elsewhere. The
// fixture removes it for the test's lifetime or installs one of its own.
#pragma once

#include <string>

#include "tests/support/environment.h"
#include "tests/support/scratch_directory.h"

namespace qov::test {

class SystemRuntime {
public:
  // Hides whatever runtime the system names, until destroyed.
  SystemRuntime();
  ~SystemRuntime();
  SystemRuntime(const SystemRuntime&) = delete;
  SystemRuntime& operator=(const SystemRuntime&) = delete;

  // Installs a runtime below dir; library() then names its library file as
  // the search reports it.
  void install(const ScratchDirectory& dir);
  const std::string& library() const { return m_library; }

private:
  ScopedEnvironment m_environment;  // where the system names its runtime in variables
  std::string m_library;
};

}  // namespace qov::test
