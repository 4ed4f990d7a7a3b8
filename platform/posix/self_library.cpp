// Lets the running executable be loaded as a native library by its own
// path, as Windows allows: the runtime loads it as its agent
// (-agentpath:EXECUTABLE), and Agent_OnLoad must run in the running program,
// beside the launcher's own state.
//
// glibc refuses to dlopen an executable, so the executable defines and
// exports dlopen itself. A request naming the running executable (same
// device and inode as /proc/self/exe) gets the handle of the main program;
// every other request goes to the real dlopen.
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

using DlopenFunction = void* (*)(const char*, int);

bool namesRunningExecutable(const char* path) {
  struct stat requested, running;
  return path && stat(path, &requested) == 0 && stat("/proc/self/exe", &running) == 0 &&
         requested.st_dev == running.st_dev && requested.st_ino == running.st_ino;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* dlopen(const char* path, int mode) {
  static const auto realDlopen = reinterpret_cast<DlopenFunction>(dlsym(RTLD_NEXT, "dlopen"));
  if (!realDlopen) return nullptr;
  return realDlopen(namesRunningExecutable(path) ? nullptr : path, mode);
}
