// The launch settings of an executable written to a scratch directory, with
// the side file beside it when one is given.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/launch_settings.h"
#include "tests/support/scratch_directory.h"

namespace qov::test {

inline CLaunchSettings settingsOf(const ScratchDirectory& dir, std::string_view embedded,
                                  const std::optional<std::string>& side = std::nullopt,
                                  std::string_view name = "tool.exe") {
  const std::string exe = dir.write(name, "MZ");
  if (side) dir.write(std::filesystem::path(name).replace_extension(".cfg").string(), *side);
  return readLaunchSettings(exe, embedded);
}

}  // namespace qov::test
