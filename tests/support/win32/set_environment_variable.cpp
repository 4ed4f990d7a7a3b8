#include <windows.h>

#include "tests/support/environment.h"

namespace qov::test {

// The launcher reads the process environment block, so that is what changes.
void setEnvironmentVariable(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

}  // namespace qov::test
