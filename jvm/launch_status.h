// Launch statuses: 0 for success, otherwise the id of the message that
// reports the failure; a damaged package is reported by its own line on
// standard error instead.
#pragma once

#include <cstdint>

namespace qov::status {

constexpr int32_t kSuccess = 0;
constexpr int32_t kRuntimeNotFoundOrNotLoadable = 1;
constexpr int32_t kRuntimeInvalid = 2;
// 3 is no status; its message stays in the table, unused.
constexpr int32_t kVmCreationFailed = 4;
constexpr int32_t kVersionUnknown = 5;
constexpr int32_t kVersionTooLow = 6;
constexpr int32_t kMainClassNotFound = 7;
constexpr int32_t kMainMethodMissing = 8;
constexpr int32_t kPackageDamaged = 9;

}  // namespace qov::status
