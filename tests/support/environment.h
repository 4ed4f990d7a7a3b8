// Sets (or, with a null value, removes) an environment variable for one
// test and restores the previous state afterwards.
#pragma once

#include <optional>
#include <string>

namespace qov::test {

void setEnvironment(const char* name, const char* value);

class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  std::string m_name;
  std::optional<std::string> m_previous;
};

}  // namespace qov::test
