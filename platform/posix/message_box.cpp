/*
 * Never shows a box here, so callers always print the text themselves.
 */
#include "platform/message_box.h"

namespace qov::platform {

bool showMessageBoxWhenWindowed(const char*, const char*) { return false; }

}  // namespace qov::platform
