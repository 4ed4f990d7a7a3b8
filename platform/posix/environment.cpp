/*
 * Reads an environment variable through getenv, copying its value into a string.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace qov::platform {

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable gives none, unlike one set but empty.
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace qov::platform
