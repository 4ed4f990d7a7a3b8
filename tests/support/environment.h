// Environment variables for one test, put back as they were when it ends.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qov::test {

// Sets name to value in this process; a null value removes the variable.
void setEnvironmentVariable(const char* name, const char* value);

class ScopedEnvironment {
public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // Sets name to value (null removes it) until this object ends.
  void set(const char* name, const char* value);

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace qov::test
