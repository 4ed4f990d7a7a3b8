#include <cstdlib>

#include "tests/support/environment.h"

namespace qov::test {

// The Windows C runtime keeps no empty variables: an empty value removes it.
void setEnvironment(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }

}  // namespace qov::test
