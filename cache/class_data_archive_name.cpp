#include "cache/class_data_archive_name.h"

#include <cstdio>

namespace qov {
namespace {

constexpr char kArchiveSuffix[] = ".jsa";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kDigits = 16;

// 64-bit FNV-1a: no protection against a chosen collision (the folder is
// the user's own, and the runtime validates what it maps), but two
// packages or runtimes meet by accident as good as never.
class CDigest {
public:
  CDigest& add(const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      m_value ^= static_cast<const uint8_t*>(data)[i];
      m_value *= 0x100000001b3ULL;
    }
    return *this;
  }
  // Each text counts with its length, so ("ab", "c") and ("a", "bc") differ.
  CDigest& add(const std::string& text) { return add(uint64_t(text.size())).add(text.data(), text.size()); }
  CDigest& add(uint64_t number) { return add(&number, sizeof number); }
  CDigest& add(const platform::FileStatus& status) {
    return add(uint64_t(status.size)).add(uint64_t(status.modified)).add(uint64_t(status.modifiedFraction));
  }
  std::string hex() const {
    char text[kDigits + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_value));
    return text;
  }

private:
  uint64_t m_value = 0xcbf29ce484222325ULL;
};

bool isHex(const std::string& text, size_t from, size_t count) {
  if (text.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool endsWith(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string ClassDataArchiveName::fileName() const { return owner + "-" + state + kArchiveSuffix; }

std::string ClassDataArchiveName::temporaryName(uint32_t processId) const {
  return owner + "-" + state + "." + std::to_string(processId) + kTemporarySuffix;
}

ClassDataArchiveName classDataArchiveName(const ClassDataIdentity& identity) {
  ClassDataArchiveName name;
  name.owner = CDigest().add(identity.packagePath).add(identity.runtimeLibrary).hex();
  CDigest state;
  state.add(identity.package).add(identity.packageDirectory).add(identity.runtime);
  for (const std::string& option : identity.options) state.add(option);
  name.state = state.hex();
  return name;
}

// OWNER-STATE.jsa, OWNER-STATE.PID.tmp
ArchiveNameKind classifyArchiveName(const std::string& name, const ClassDataArchiveName& archive) {
  const bool shaped = isHex(name, 0, kDigits) && name.size() > 2 * kDigits + 1 && name[kDigits] == '-' &&
                      isHex(name, kDigits + 1, kDigits);
  const bool finished = shaped && name.size() == 2 * kDigits + 1 + sizeof kArchiveSuffix - 1 &&
                        endsWith(name, kArchiveSuffix);
  const bool unfinished = shaped && name[2 * kDigits + 1] == '.' && endsWith(name, kTemporarySuffix);
  if (!finished && !unfinished) return ArchiveNameKind::Foreign;
  if (unfinished) return ArchiveNameKind::Unfinished;
  if (name.compare(0, kDigits, archive.owner) != 0) return ArchiveNameKind::OtherOwner;
  return name == archive.fileName() ? ArchiveNameKind::Same : ArchiveNameKind::Replaced;
}

}  // namespace qov
