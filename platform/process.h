// What the launcher asks of its own process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qov::platform {

// Full path of the running executable; empty when it cannot be had.
std::string executablePath();

// The process's current directory, without a trailing separator unless it
// is a root; empty when it cannot be had.
std::string currentDirectory();

// A number for this process that no other process running now has.
uint32_t processId();

// Starts this process's own executable again, without arguments, its
// environment this process's plus variable=value. In the background: in a
// session of its own (POSIX) or with no console (Windows), its standard
// streams the null device, and nothing waits for it; false when it cannot
// be started.
[[nodiscard]] bool startSelfInBackground(const char* variable, const std::string& value);
// The same, waited for: the copy shares this process's standard streams,
// session and console (having none when this process has none). Its exit status; none when it cannot be started or
// did not end by exiting.
std::optional<int> runSelf(const char* variable, const std::string& value);

}  // namespace qov::platform
