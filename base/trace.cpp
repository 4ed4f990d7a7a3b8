#include "base/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/environment.h"

namespace qov {
namespace {

int readTraceLevel() {
  const auto value = platform::environmentVariable("QOV_TRACE");
  if (!value || value->empty()) return 0;
  const long level = std::strtol(value->c_str(), nullptr, 10);
  if (level <= 0) return value->front() == '0' ? 0 : 1;  // any other word switches it on
  return level >= 2 ? 2 : 1;
}

}  // namespace

int traceLevel() {
  static const int level = readTraceLevel();
  return level;
}

void trace(int level, const char* format, ...) {
  if (!tracing(level)) return;
  va_list arguments;
  va_start(arguments, format);
  va_list measuring;
  va_copy(measuring, arguments);
  const int n = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (n >= 0) {
    // One write for the whole line, so threads tracing at once stay apart.
    std::string line = "qov: ";
    const size_t start = line.size();
    line.resize(start + size_t(n) + 1);
    std::vsnprintf(&line[start], size_t(n) + 1, format, arguments);
    line.back() = '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  va_end(arguments);
}

}  // namespace qov
