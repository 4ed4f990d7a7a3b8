// The launcher's messages: a string table in the executable, in English and
// Chinese (Simplified), and the one line printed when a launch fails.
#pragma once

#include <cstdint>

#include "base/text_buffer.h"

namespace qov {

// Replaces out with message id in the system's narrow text, in the language
// the system picks. False (out empty) when the executable carries no block
// for id; an empty entry gives true and an empty out.
bool loadMessage(uint32_t id, CTextBuffer& out);

// printf-style formatting into out. Below 1024 bytes the capacity is raised
// first (to 1032, or twice a capacity of 512 and more); a longer text makes
// room for itself, so the output is never cut or overrun.
void formatText(CTextBuffer& out, const char* format, ...);

// Prints the message of a non-zero launch status as one line on standard
// output; a windowed launcher without standard output shows it in a message
// box titled with message 10 instead. Only status 6 uses the version
// numbers: the virtual machine's version and the one the configuration
// requires. A detail, when there is one, follows on a line of its own.
void reportLaunchFailure(int32_t status, int32_t vmMajor, int32_t vmMinor, int32_t requiredMajor,
                         int32_t requiredMinor, const char* detail = nullptr);

}  // namespace qov
