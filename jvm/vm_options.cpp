/*
 * Reads the runtime options the launcher collected without changing them. It answers the value of
 * the last option with a given prefix, the thread stack size asked for, and whether the options
 * make the runtime use an archive of class data, write one or only dump one. Each scan goes over
 * the whole list, and a later option overrides an earlier one.
 */
#include "jvm/vm_options.h"

#include <cstdint>
#include <cstring>

namespace qov {
namespace {

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A size as the runtime writes it: digits, then k, m, g or t (any case) or
// nothing for bytes; unit multiplies a plain number. 0 for anything else.
size_t parseSize(const char* text, size_t unit) {
  // The text must start with a digit, so an empty or signed text gives 0. For example, "512k"
  // gives 512 << 10 = 524288, and "1024" with unit 1024 gives 1048576. With that same unit, "1m"
  // gives 1 << 20, because the suffix replaces the unit.
  if (*text < '0' || *text > '9') return 0;
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + uint64_t(*text - '0');
    // Stopping once the value passes 2^40 keeps value * 10 inside 64 bits.
    if (value > (uint64_t(1) << 40)) return 0;
  }
  int shift = 0;
  switch (*text) {
    case '\0': break;
    case 'k': case 'K': shift = 10; break;
    case 'm': case 'M': shift = 20; break;
    case 'g': case 'G': shift = 30; break;
    case 't': case 'T': shift = 40; break;
    default: return 0;
  }
  // A suffix must end the text, so "1kb" gives 0.
  if (shift && text[1] != '\0') return 0;
  const uint64_t bytes = shift ? value << shift : value * unit;
  return bytes > SIZE_MAX / 2 ? 0 : size_t(bytes);
}

}  // namespace

// Answers the text after the prefix of the last matching option, which may be empty, or null when
// no option matches.
const char* lastValueOf(const CStringList& options, const char* prefix) {
  const char* value = nullptr;
  for (int32_t i = 0; i < options.count(); ++i) {
    if (startsWith(options.at(i), prefix)) value = options.at(i) + std::strlen(prefix);
  }
  return value;
}

// -Xss and -XX:ThreadStackSize= override each other in list order; if the last of them is
// malformed, the result is 0.
size_t requestedStackSize(const CStringList& options) {
  size_t size = 0;
  for (int32_t i = 0; i < options.count(); ++i) {
    const char* option = options.at(i);
    // -XX:ThreadStackSize counts in kilobytes unless a unit says otherwise.
    if (startsWith(option, "-Xss")) size = parseSize(option + 4, 1);
    if (startsWith(option, "-XX:ThreadStackSize=")) size = parseSize(option + 20, 1024);
  }
  return size;
}

bool dumpsClassData(const CStringList& options) {
  bool archiveAtExit = false;
  bool autoCreate = false;
  bool cacheOutput = false;
  bool recordMode = false;
  for (int32_t i = 0; i < options.count(); ++i) {
    const char* option = options.at(i);
    // 25 and 19 are the lengths of these prefixes; an empty value counts as not set.
    if (startsWith(option, "-XX:ArchiveClassesAtExit=")) archiveAtExit = option[25] != '\0';
    if (startsWith(option, "-XX:AOTCacheOutput=")) cacheOutput = option[19] != '\0';
    if (std::strcmp(option, "-XX:+AutoCreateSharedArchive") == 0) autoCreate = true;
    if (std::strcmp(option, "-XX:-AutoCreateSharedArchive") == 0) autoCreate = false;
    // Only record or create sets this; a later AOTMode with any other value clears it.
    if (startsWith(option, "-XX:AOTMode=")) {
      recordMode = std::strcmp(option + 12, "record") == 0 || std::strcmp(option + 12, "create") == 0;
    }
  }
  return archiveAtExit || autoCreate || cacheOutput || recordMode || dumpsInsteadOfRunning(options);
}

bool usesClassDataArchive(const CStringList& options) {
  // An empty file name counts as no archive.
  const char* shared = lastValueOf(options, "-XX:SharedArchiveFile=");
  const char* cache = lastValueOf(options, "-XX:AOTCache=");
  return (shared && *shared) || (cache && *cache) || dumpsClassData(options);
}

const char* classDataSharingOption(const CStringList& options) {
  // Answers the whole text of the last option that matches any of these prefixes, or null.
  static const char* const kSettling[] = {
      "-XX:SharedArchiveFile=", "-XX:ArchiveClassesAtExit=", "-XX:+AutoCreateSharedArchive", "-XX:AOTCache=",
      "-XX:AOTCacheOutput=",    "-XX:AOTMode=",              "-XX:AOTConfiguration=",        "-Xshare:off",
      "-Xshare:dump",           "-XX:-UseSharedSpaces",
  };
  const char* found = nullptr;
  for (int32_t i = 0; i < options.count(); ++i) {
    for (const char* prefix : kSettling) {
      if (startsWith(options.at(i), prefix)) found = options.at(i);
    }
  }
  return found;
}

bool dumpsInsteadOfRunning(const CStringList& options) {
  // Only the last -Xshare: option counts, so "-Xshare:dump -Xshare:auto" gives false.
  const char* share = lastValueOf(options, "-Xshare:");
  return share && std::strcmp(share, "dump") == 0;
}

}  // namespace qov
