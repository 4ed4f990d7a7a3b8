/*
 * Fakes an executable as 512 filler bytes plus an empty archive's end record whose comment is the
 * text.
 */
#include "tests/support/embedded_configuration.h"

#include "tests/support/zip_builder.h"

namespace qov::test {

std::string executableWithConfiguration(std::string_view text) { return std::string(512, 'M') + endRecord(0, 0, 0, text); }

}  // namespace qov::test
