#include <stdlib.h>

#include "tests/support/environment.h"

namespace qov::test {

// Uses setenv with overwrite on, so an existing value is replaced; a null value goes to unsetenv.
void setEnvironmentVariable(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace qov::test
