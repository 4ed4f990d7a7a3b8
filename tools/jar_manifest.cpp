/*
 * Finds a jar's META-INF/MANIFEST.MF, reads it as text under a size cap, and parses its main
 * section into attributes looked up without regard to case. read is readText followed by parsing,
 * and a jar with no manifest yields no attributes.
 */
#include "tools/jar_manifest.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "tools/pack_error.h"

namespace qov {
namespace {

constexpr char kManifestName[] = "META-INF/MANIFEST.MF";
// Far more than the main section of any real manifest; a larger size is
// taken as damage rather than read into memory.
constexpr uint32_t kMaxManifestSize = 64u << 20;

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The reader may give entry names with '\' where the jar has '/'.
bool isManifestName(const CSpan<char>& name, bool anyCase) {
  // The name without its terminator: 20 characters.
  const int32_t length = int32_t(sizeof kManifestName - 1);
  if (name.length() != length) return false;
  for (int32_t i = 0; i < length; ++i) {
    const char c = name.data()[i] == '\\' ? '/' : name.data()[i];
    // The constant is all upper case, so upper-casing the entry's character lets any case of the
    // name match.
    const bool same = anyCase ? std::toupper(static_cast<unsigned char>(c)) == kManifestName[i] : c == kManifestName[i];
    if (!same) return false;
  }
  return true;
}

}  // namespace

CJarManifest::CJarManifest(const std::string& text) {
  std::string name, value;
  const auto store = [&] {
    // Names are folded to lower case, so a later duplicate in any case replaces the earlier value.
    if (!name.empty()) m_attributes[lowerCase(name)] = value;
    name.clear();
  };
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // CR LF is skipped as one break, and a lone CR or LF as one byte.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    // A blank line ends the main section, so later sections are never parsed.
    if (line.empty()) break;
    if (line[0] == ' ') {
      if (!name.empty()) value += line.substr(1);
      continue;
    }
    store();
    const size_t colon = line.find(':');
    // The previous attribute was already stored and name cleared, so continuation lines after such
    // a line are dropped.
    if (colon == std::string::npos || colon == 0) continue;
    name = line.substr(0, colon);
    value = line.substr(colon + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
  }
  store();
}

CJarManifest CJarManifest::read(const CZipReader& jar, const std::string& jarPath) {
  return CJarManifest(readText(jar, jarPath).value_or(std::string()));
}

std::optional<std::string> CJarManifest::readText(const CZipReader& jar, const std::string& jarPath) {
  int32_t found = -1;
  for (int32_t i = 0; i < jar.entryCount() && found < 0; ++i) {
    if (isManifestName(jar.entryName(i), false)) found = i;
  }
  // The exact-case pass runs first, so an exactly named entry wins over a case variant.
  for (int32_t i = 0; i < jar.entryCount() && found < 0; ++i) {
    if (isManifestName(jar.entryName(i), true)) found = i;
  }
  if (found < 0) return std::nullopt;
  const uint32_t size = jar.uncompressedSize(found);
  // The claimed size is checked before anything is allocated for it.
  if (size > kMaxManifestSize) {
    throw CPackError("the manifest of " + jarPath + " claims " + std::to_string(size) + " bytes");
  }
  std::vector<uint8_t> bytes(size);
  try {
    jar.readEntry(found, bytes.data());
  } catch (const CZipError& error) {
    throw CPackError("cannot read the manifest of " + jarPath + ": " + error.what());
  }
  return std::string(bytes.begin(), bytes.end());
}

std::string CJarManifest::value(const std::string& name) const {
  const auto it = m_attributes.find(lowerCase(name));
  return it == m_attributes.end() ? std::string() : it->second;
}

// Both the name and the value compare in any case, so "TRUE" counts, but surrounding spaces do
// not.
bool CJarManifest::declaresMultiRelease() const { return lowerCase(value("Multi-Release")) == "true"; }

}  // namespace qov
