/*
 * set() saves each variable's earlier value before changing it, and the destructor restores them
 * newest first, so a variable set twice ends at its original value.
 */
#include "tests/support/environment.h"

#include "platform/environment.h"

namespace qov::test {

ScopedEnvironment::~ScopedEnvironment() {
  for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
    setEnvironmentVariable(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
  }
}

void ScopedEnvironment::set(const char* name, const char* value) {
  m_saved.emplace_back(name, platform::environmentVariable(name));
  setEnvironmentVariable(name, value);
}

}  // namespace qov::test
