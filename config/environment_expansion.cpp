/*
 * Scans once for %NAME% pairs, copying text into the result only up to each substitution, and the
 * rest at the end.
 */
#include "config/environment_expansion.h"

#include "platform/environment.h"

namespace qov {

std::string expandEnvironment(std::string_view text) {
  std::string result;
  size_t copied = 0;  // everything before this is in result
  size_t search = 0;  // where the next reference may open
  for (;;) {
    const size_t open = text.find('%', search);
    if (open == std::string_view::npos) break;
    const size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    const std::string name(text.substr(open + 1, close - open - 1));
    if (const auto value = platform::environmentVariable(name.c_str())) {
      result.append(text, copied, open - copied);
      result += *value;
      copied = search = close + 1;
    } else {
      // The closing '%' is tried again as an opener: with only Y defined, as "v", "a%X%Y%" gives
      // "a%Xv".
      search = close;
    }
  }
  result.append(text, copied);
  return result;
}

}  // namespace qov
