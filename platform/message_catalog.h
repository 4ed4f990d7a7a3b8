// The string table that the executable carries for its messages.
#pragma once

#include <cstdint>

namespace qov::platform {

// Finds block number of the string table, in the language that the system
// picks; the block holds the messages 16 * (number - 1) to 16 * number - 1.
// A block is 16 entries, each a count n followed by n UTF-16 units. units
// points at the block and count says how many 16-bit units of it may be
// read. False when the executable carries no such block.
bool findMessageBlock(uint16_t number, const char16_t*& units, int32_t& count);

}  // namespace qov::platform
