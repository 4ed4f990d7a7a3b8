#include "tests/support/embedded_configuration.h"

namespace qov::test {

std::string executableWithConfiguration(std::string_view text) {
  std::string file(512, 'M');
  file.append("PK\x05\x06", 4);
  file.append(16, '\0');
  file.push_back(char(text.size() & 0xFF));
  file.push_back(char(text.size() >> 8));
  return file.append(text);
}

}  // namespace qov::test
