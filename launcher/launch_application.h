// The start-up sequence: options, runtime, then on the application's main
// thread the virtual machine, minimum version, main class.
#pragma once

#include <cstdint>

#include "archive/archive_manager.h"
#include "config/launch_settings.h"
#include "jvm/jvm_host.h"

namespace qov {

// Launches the application with its settings and arguments (the program
// name not among them) on host, whose runtime serves the package's classes from
// package. Prints one message when the launch fails. Returns the process
// exit status: the launch status when the launch failed, 1 when an
// exception escaped main, otherwise 0.
int launchApplication(const CLaunchSettings& settings, CJvmHost& host, CArchiveManager& package, int32_t argc,
                      char** argv);

}  // namespace qov
