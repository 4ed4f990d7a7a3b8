#include "platform/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace qov::platform {

std::string executablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (size_t(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string currentDirectory() {
  std::vector<char> buffer(256);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

uint32_t processId() { return uint32_t(getpid()); }

namespace {

// The child's side of spawnSelf, on the parent's memory until the exec: the
// parent's signal handlers (the runtime's) must not run here, so they go
// back to the defaults before the parent's signal mask returns. A failed
// exec is written to report, which a successful one closes.
[[noreturn]] void execChild(const char* program, char* const argv[], char* const environment[], bool detached,
                            const sigset_t& mask, int report) {
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction action;
    if (sigaction(number, nullptr, &action) == 0 && action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN) {
      action.sa_handler = SIG_DFL;
      action.sa_flags = 0;
      sigaction(number, &action, nullptr);
    }
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (detached) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    for (int stream = 0; stream <= 2; ++stream) dup2(null, stream);
    if (null > 2) close(null);
  }
  execve(program, argv, environment);
  const int error = errno;
  while (write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// Starts this executable with variable=value added to a copy of the
// environment (other threads may be reading the environment itself); in a
// session of its own on the null device when detached. 0 when it cannot,
// also when the executable cannot be run. The child tells a failed exec on
// a pipe, since posix_spawn tells it through memory that a user-mode
// emulator (qemu-user, which forks for vfork) does not share: there the
// program's own machine code cannot be run again, and the child exits 127.
pid_t spawnSelf(const char* variable, const std::string& value, bool detached) {
  const std::string program = executablePath();
  if (program.empty()) return 0;
  const std::string assignment = std::string(variable) + "=" + value;
  const size_t nameLength = std::strlen(variable) + 1;
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, assignment.c_str(), nameLength) != 0) environment.push_back(*entry);
  }
  environment.push_back(const_cast<char*>(assignment.c_str()));
  environment.push_back(nullptr);
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 0;
  sigset_t all, mask;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &mask);
  const pid_t child = vfork();
  if (child == 0) execChild(program.c_str(), argv, environment.data(), detached, mask, report[1]);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  close(report[1]);
  int error = 0;
  ssize_t told = 0;
  while ((told = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (child < 0) return 0;
  if (told != 0) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return 0;
  }
  return child;
}

}  // namespace

bool startSelfInBackground(const char* variable, const std::string& value) {
  return spawnSelf(variable, value, true) != 0;
}

std::optional<int> runSelf(const char* variable, const std::string& value) {
  const pid_t child = spawnSelf(variable, value, false);
  if (child == 0) return std::nullopt;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace qov::platform
