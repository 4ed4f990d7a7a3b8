/*
 * Makes a uniquely named directory under the system temp directory, hands out paths inside it,
 * writes files with a fixed mode, and removes the whole tree when the object is destroyed.
 */
#include "tests/support/scratch_directory.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace qov::test {

ScratchDirectory::ScratchDirectory() {
  static std::atomic<int> serial{0};
  // A steady-clock stamp plus a process-wide atomic counter keeps two directories made within the
  // same clock tick apart.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  m_path = std::filesystem::temp_directory_path() /
           ("qov-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(m_path);
}

ScratchDirectory::~ScratchDirectory() {
  // Uses the error_code overload so that a failed removal does not throw from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string ScratchDirectory::file(std::string_view name) const {
  // make_preferred turns '/' in name into the platform's separator, so "a/b" works on Windows too.
  return (m_path / std::filesystem::path(name).make_preferred()).string();
}

std::string ScratchDirectory::write(std::string_view name, std::string_view bytes) const {
  const std::string target = file(name);
  std::filesystem::create_directories(std::filesystem::path(target).parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target);
  out.close();
  // Whatever the umask: a side file that others may write is not read.
  namespace fs = std::filesystem;
  // Sets 0644 outright, so a permissive umask cannot leave the file group- or world-writable.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  return target;
}

}  // namespace qov::test
