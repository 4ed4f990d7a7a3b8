/*
 * Prints one diagnostic line, then ends the process through _Exit, skipping exit handlers.
 */
#include <cstdio>
#include <cstdlib>

#include "base/buffer.h"

namespace qov {

void failOutOfMemory() {
  std::fputs("qov: out of memory\n", stderr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace qov
