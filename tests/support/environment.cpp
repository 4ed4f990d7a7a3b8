#include "tests/support/environment.h"

#include <cstdlib>

namespace qov::test {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : m_name(name) {
  if (const char* previous = std::getenv(name)) m_previous = previous;
  setEnvironment(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { setEnvironment(m_name.c_str(), m_previous ? m_previous->c_str() : nullptr); }

}  // namespace qov::test
