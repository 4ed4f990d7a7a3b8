// The start-up sequence: options, runtime, virtual machine, minimum
// version, main class.
#pragma once

#include <cstdint>

namespace qov {

// Launches the configured application with its arguments (the program name
// not among them) through g_launcherConfig and g_jvmHost. Prints one message
// when the launch fails. Returns the process exit status: the launch status
// when the launch failed, 1 when an exception escaped main, otherwise 0.
int launchApplication(int32_t argc, char** argv);

}  // namespace qov
