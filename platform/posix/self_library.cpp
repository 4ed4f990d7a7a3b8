// Lets the running executable be loaded as a native library by its own
// path, as Windows allows: the runtime loads it as its agent
// (-agentpath:EXECUTABLE), and Agent_OnLoad must run in the running program,
// beside the launcher's own state.
//
// glibc refuses to dlopen an executable, so the executable defines and
// exports dlopen itself. A request naming the running executable (same
// device and inode as the file /proc/self/exe opens) gets the handle of the
// main program; every other request goes to the real dlopen.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using DlopenFunction = void* (*)(const char*, int);

// The running executable's file, opened rather than stat'ed by the link's
// path: under a user-mode emulator (qemu-user) stat of /proc/self/exe
// describes the emulator, while opening it gives the program's own file.
struct stat runningExecutable() {
  struct stat running = {};
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (fstat(fd, &running) != 0) running = {};
    close(fd);
  }
  return running;
}

bool namesRunningExecutable(const char* path) {
  static const struct stat running = runningExecutable();
  struct stat requested;
  return path && running.st_ino != 0 && stat(path, &requested) == 0 && requested.st_dev == running.st_dev &&
         requested.st_ino == running.st_ino;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* dlopen(const char* path, int mode) {
  static const auto realDlopen = reinterpret_cast<DlopenFunction>(dlsym(RTLD_NEXT, "dlopen"));
  if (!realDlopen) return nullptr;
  return realDlopen(namesRunningExecutable(path) ? nullptr : path, mode);
}
