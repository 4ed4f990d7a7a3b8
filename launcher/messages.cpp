#include "launcher/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/trace.h"
#include "jvm/launch_status.h"
#include "platform/message_box.h"
#include "platform/message_catalog.h"

namespace qov {
namespace {

// A format whose output cannot be produced within this gives the empty text.
constexpr int32_t kMaxFormattedLength = 16 * 1024 * 1024;

// "Error": the title of the message box a windowed launcher shows.
constexpr uint32_t kCaptionMessage = 10;

}  // namespace

// The block is walked by hand: entry k follows k counted entries. A count
// read outside the block counts as 0, and an entry is cut at the block's
// end, so a damaged table cannot lead the walk out of it.
bool loadMessage(uint32_t id, CTextBuffer& out) {
  out.setLength(0);
  const char16_t* units = nullptr;
  int32_t count = 0;
  if (!platform::findMessageBlock(uint16_t((id >> 4) + 1), units, count)) return false;
  const auto unitAt = [&](int64_t index) -> int64_t { return index < count ? units[index] : 0; };
  int64_t index = 0;
  for (uint32_t k = 0; k < (id & 15); ++k) index += unitAt(index) + 1;
  const int64_t available = index + 1 < count ? count - (index + 1) : 0;
  const int64_t length = std::min(unitAt(index), available);
  if (length > 0) out.assignFromWide(units + index + 1, int32_t(length));
  return true;
}

void formatText(CTextBuffer& out, const char* format, ...) {
  int32_t capacity = out.capacity();
  if (capacity < 1024) {
    if (capacity < 8) capacity = 8;
    if (capacity < 1024) capacity *= 2;
    if (capacity < 1024) capacity = 1032;
    out.reserveExactly(capacity);
  }
  va_list arguments;
  va_start(arguments, format);
  for (;;) {
    va_list attempt;
    va_copy(attempt, arguments);
    const int n = std::vsnprintf(out.data(), size_t(out.capacity()), format, attempt);
    va_end(attempt);
    if (n >= 0 && n < out.capacity()) {
      out.setLength(n);
      break;
    }
    // Some C runtimes report a cut output as -1 instead of the length needed.
    const int64_t wanted = n >= 0 ? int64_t(n) + 1 : int64_t(out.capacity()) * 2;
    if (wanted > kMaxFormattedLength) {
      out.setLength(0);
      break;
    }
    out.reserveExactly(int32_t(wanted));
  }
  va_end(arguments);
}

void reportLaunchFailure(int32_t status, int32_t vmMajor, int32_t vmMinor, int32_t requiredMajor,
                         int32_t requiredMinor, const char* detail) {
  CTextBuffer line;
  if (status == status::kVersionTooLow) {
    CTextBuffer format;
    loadMessage(uint32_t(status::kVersionTooLow), format);
    formatText(line, format.c_str(), vmMajor, vmMinor, requiredMajor, requiredMinor);
  } else {
    loadMessage(uint32_t(status), line);
  }
  if (detail && *detail) {
    line.append('\n');
    line.append(detail, -1);
  }
  CTextBuffer caption;
  loadMessage(kCaptionMessage, caption);
  if (platform::showMessageBoxWhenWindowed(caption.c_str(), line.c_str())) {
    trace(1, "launch status %d shown in a message box", int(status));
    return;
  }
  std::printf("%s\n", line.c_str());
}

}  // namespace qov
