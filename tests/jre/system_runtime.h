// The runtime that the system itself names, as the "s" search method finds
// it: a registry entry on Windows, the java command on PATH elsewhere. The
// fixture hides the system's own record for the test's lifetime and may
// install a runtime of its own in its place.
#pragma once

#include <memory>
#include <string>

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
  class Record;  // where this system names its runtime, replaced for the test
  std::unique_ptr<Record> m_record;
  std::string m_library;
};

}  // namespace qov::test
