// Prints the message of the launch status given on the command line, with
// the optional version numbers, as the launcher does when a launch fails.
// Usage: report_launch_failure_probe STATUS [VM_MAJOR VM_MINOR REQ_MAJOR REQ_MINOR]
#include <cstdlib>

#include "launcher/messages.h"

int main(int argc, char** argv) {
  int32_t numbers[5] = {};
  for (int i = 1; i < argc && i <= 5; ++i) numbers[i - 1] = int32_t(std::atoi(argv[i]));
  qov::reportLaunchFailure(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]);
  return 0;
}
