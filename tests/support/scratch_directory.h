// A fresh directory for one test's files, removed again when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qov::test {

class ScratchDirectory {
public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  // The path of name inside the directory, as the platform spells it.
  std::string file(std::string_view name) const;
  // Writes bytes to name (creating parent directories) with mode 0644, and
  // returns its path.
  std::string write(std::string_view name, std::string_view bytes) const;

private:
  std::filesystem::path m_path;
};

}  // namespace qov::test
