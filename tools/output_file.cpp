/*
 * Writes a file under a temporary name beside its destination and renames it into place at commit.
 * The destructor calls discard, which closes the stream and removes the temporary unless commit
 * has cleared its name, so a throw before that point leaves no partial file.
 */
#include "tools/output_file.h"

#include <filesystem>

#include "tools/pack_error.h"

namespace qov {

namespace fs = std::filesystem;

COutputFile::COutputFile(const std::string& destination) : m_destination(destination) {
  // "x" creates exclusively, so a stale temporary of an earlier run, or one
  // of a run in progress, is never reused.
  for (int attempt = 0; attempt < 100 && !m_file; ++attempt) {
    // For destination out the names tried are out.part, out.part1 and so on up to out.part99.
    m_temporary = destination + ".part" + (attempt ? std::to_string(attempt) : "");
    m_file = std::fopen(m_temporary.c_str(), "wbx");
    // A failure while no such file exists is not a name clash, so other names would fail too.
    if (!m_file && !fs::exists(m_temporary)) break;
  }
  if (!m_file) throw CPackError("cannot create a temporary file beside " + destination);
}

COutputFile::~COutputFile() { discard(); }

void COutputFile::write(const void* data, size_t size) {
  if (size && std::fwrite(data, 1, size, m_file) != size) throw CPackError("cannot write " + m_temporary);
  m_size += size;
}

void COutputFile::commit() {
  const bool closed = std::fclose(m_file) == 0;
  // Cleared before the throw so that discard does not close the stream a second time.
  m_file = nullptr;
  if (!closed) throw CPackError("cannot write " + m_temporary);
  std::error_code error;
  fs::permissions(m_temporary,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  error);
  // Mode rwxr-xr-x. On an error m_temporary stays set, so the destructor removes the temporary.
  if (!error) fs::rename(m_temporary, m_destination, error);
  if (error) throw CPackError("cannot create " + m_destination + ": " + error.message());
  m_temporary.clear();
}

void COutputFile::discard() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  if (!m_temporary.empty()) {
    std::error_code ignored;
    fs::remove(m_temporary, ignored);
  }
}

}  // namespace qov
