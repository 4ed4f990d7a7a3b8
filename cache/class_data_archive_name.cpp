#include "cache/class_data_archive_name.h"

#include <cstdio>
#include <cstring>

namespace qov {
namespace {

constexpr char kArchiveSuffix[] = ".jsa";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr char kFailedSuffix[] = ".failed";
constexpr char kCheckedSuffix[] = ".checked";
constexpr size_t kDigits = 16;

// A 64-bit digest taken eight bytes a step, as the central directory it
// mostly reads is a few hundred kilobytes. Each step is a one-to-one map of
// the state for a given word and of the word for a given state, so inputs of
// one length that differ in one word never meet. No protection against a
// chosen collision (the folder is the user's own, and the runtime validates
// what it maps), but two packages or runtimes meet by accident as good as
// never.
class CDigest {
public:
  CDigest& add(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (; size >= sizeof(uint64_t); bytes += sizeof(uint64_t), size -= sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, bytes, sizeof word);
      mix(word);
    }
    uint64_t tail = uint64_t(size) << 56;  // the bytes left, and how many
    std::memcpy(&tail, bytes, size);
    mix(tail);
    return *this;
  }
  // Each text counts with its length, so ("ab", "c") and ("a", "bc") differ.
  CDigest& add(std::string_view text) { return add(uint64_t(text.size())).add(text.data(), text.size()); }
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
  void mix(uint64_t word) {
    m_value = (m_value ^ word) * 0x9e3779b97f4a7c15ULL;
    m_value ^= m_value >> 32;
  }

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

std::string ClassDataArchiveName::failedName() const { return owner + "-" + state + kFailedSuffix; }

std::string ClassDataArchiveName::checkedName() const { return owner + "-" + state + kCheckedSuffix; }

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

// OWNER-STATE.jsa, OWNER-STATE.PID.tmp, OWNER-STATE.failed, OWNER-STATE.checked
ArchiveNameKind classifyArchiveName(const std::string& name, const ClassDataArchiveName& archive) {
  const bool shaped = isHex(name, 0, kDigits) && name.size() > 2 * kDigits + 1 && name[kDigits] == '-' &&
                      isHex(name, kDigits + 1, kDigits);
  const bool finished = shaped && name.size() == 2 * kDigits + 1 + sizeof kArchiveSuffix - 1 &&
                        endsWith(name, kArchiveSuffix);
  const bool unfinished = shaped && name[2 * kDigits + 1] == '.' && endsWith(name, kTemporarySuffix);
  const auto isMark = [&](const char* suffix, size_t length) {
    return shaped && name.size() == 2 * kDigits + 1 + length && endsWith(name, suffix);
  };
  const bool mark = isMark(kFailedSuffix, sizeof kFailedSuffix - 1) || isMark(kCheckedSuffix, sizeof kCheckedSuffix - 1);
  if (!finished && !unfinished && !mark) return ArchiveNameKind::Foreign;
  const bool sameArchive = name.compare(0, 2 * kDigits + 1, archive.owner + "-" + archive.state) == 0;
  if (unfinished) return sameArchive ? ArchiveNameKind::SameUnfinished : ArchiveNameKind::Unfinished;
  if (mark && sameArchive) return ArchiveNameKind::SameMark;
  if (name.compare(0, kDigits, archive.owner) != 0) return ArchiveNameKind::OtherOwner;
  return sameArchive ? ArchiveNameKind::Same : ArchiveNameKind::Replaced;
}

}  // namespace qov
