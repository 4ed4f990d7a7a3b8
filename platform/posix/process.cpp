#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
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

// Starts this executable with variable=value added to a copy of the
// environment (other threads may be reading the environment itself); in a
// session of its own on the null device when detached. 0 when it cannot.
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

  posix_spawn_file_actions_t streams;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&streams);
  posix_spawnattr_init(&attributes);
  if (detached) {
    posix_spawn_file_actions_addopen(&streams, 0, "/dev/null", O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&streams, 0, 1);
    posix_spawn_file_actions_adddup2(&streams, 0, 2);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  }
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &streams, &attributes, argv, environment.data()) != 0) child = 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&streams);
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
