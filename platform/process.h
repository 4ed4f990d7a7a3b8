// What the launcher asks of its own process.
#pragma once

#include <cstdint>
#include <string>

namespace qov::platform {

// Full path of the running executable; empty when it cannot be had.
std::string executablePath();

// The process's current directory, without a trailing separator unless it
// is a root; empty when it cannot be had.
std::string currentDirectory();

// A number for this process that no other process running now has.
uint32_t processId();

}  // namespace qov::platform
