// Running work on a thread of its own with a stack of a chosen size: the
// thread a Java program's main method runs on, as the java command makes it.
#pragma once

#include <cstddef>

namespace qov::platform {

// Runs body(argument) on a new thread whose stack holds stackSize bytes (0:
// the system's default for new threads), waits for it to end and stores
// body's result in result. False, with body not run, when no such thread
// could be made.
[[nodiscard]] bool runOnNewThread(size_t stackSize, int (*body)(void*), void* argument, int& result);

}  // namespace qov::platform
