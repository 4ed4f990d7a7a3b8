// The launcher's trace: with QOV_TRACE=1 (or 2 for more) in the environment,
// one line per event on standard error, each beginning "qov: ". Nothing is
// written when the variable is unset, empty or 0, and the trace never
// changes what the launcher does.
#pragma once

namespace qov {

// 0 when the trace is off; 1 for the launch's events; 2 adds every class and
// resource that the archive could not supply. Read once, on first use.
int traceLevel();

inline bool tracing(int level) { return traceLevel() >= level; }

// Writes one printf-formatted line when the trace is at level or above.
// Lines from different threads never interleave.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void trace(int level, const char* format, ...);

}  // namespace qov
