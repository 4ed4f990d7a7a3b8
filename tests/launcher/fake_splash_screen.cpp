// A stand-in for a runtime's splash-screen library with the entry points a
// launcher needs and none of the optional ones: it appends each call, with
// what it was given, as one line to the file named by QOV_FAKE_SPLASH_LOG.
#include <jni.h>

#include <cstdarg>
#include <cstdio>

#include "platform/environment.h"

namespace {

void record(const char* format, ...) {
  const auto logPath = qov::platform::environmentVariable("QOV_FAKE_SPLASH_LOG");
  std::FILE* log = logPath ? std::fopen(logPath->c_str(), "ab") : nullptr;
  if (!log) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(log, format, arguments);
  va_end(arguments);
  std::fputc('\n', log);
  std::fclose(log);
}

}  // namespace

extern "C" {

JNIEXPORT void SplashInit() { record("init"); }

JNIEXPORT int SplashLoadMemory(void* data, int size) {
  record("load %.*s", size, static_cast<const char*>(data));
  return 1;
}

JNIEXPORT void SplashSetFileJarName(const char* file, const char* jar) {
  record("names %s %s", file, jar ? jar : "(no jar)");
}

}  // extern "C"
