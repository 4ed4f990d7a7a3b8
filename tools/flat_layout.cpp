#include "tools/flat_layout.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "archive/entry_index.h"
#include "archive/zip_format.h"
#include "tools/jar_manifest.h"
#include "tools/pack_error.h"
#include "tools/zip_writer.h"

namespace qov {
namespace {

using Warn = std::function<void(const std::string&)>;

constexpr char kManifestName[] = "META-INF/MANIFEST.MF";
constexpr char kMultiReleaseLine[] = "Multi-Release: true\r\n";

struct EntryCopy {
  const CPackagedJar* jar;
  int32_t entry;
};

// Provider names in the order they first appear, each once.
struct ServiceFile {
  std::string name;
  std::vector<std::string> providers;
};

std::string entryName(const CZipReader& jar, int32_t entry) {
  const CSpan<char> name = jar.entryName(entry);
  return std::string(name.data(), size_t(name.length()));
}

std::vector<uint8_t> readEntry(const CPackagedJar& jar, int32_t entry) {
  std::vector<uint8_t> bytes(jar.directory->uncompressedSize(entry));
  try {
    jar.directory->readEntry(entry, bytes.data());
  } catch (const CZipError& error) {
    throw CPackError("cannot read " + entryName(*jar.directory, entry) + " of " + jar.entryName + ": " + error.what());
  }
  return bytes;
}

// As the runtime's service loader reads a line: '#' begins a comment, and
// blanks around the name do not count.
void addProviders(const std::vector<uint8_t>& text, std::vector<std::string>& providers) {
  const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(start, end - start);
    start = end + 1;
    line = line.substr(0, line.find('#'));
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= ' ') line.remove_prefix(1);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.remove_suffix(1);
    if (!line.empty() && std::find(providers.begin(), providers.end(), line) == providers.end()) {
      providers.emplace_back(line);
    }
  }
}

// True when a manifest line begins the attribute name, in any case.
bool beginsAttribute(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  return std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// The application's manifest as a flat package carries it: without
// Class-Path, whose jars the runtime would look for beside the executable,
// and saying Multi-Release: true when any jar is multi-release. Every other
// line stays as it is. Nothing when the jar has none and none is needed.
std::optional<std::string> flatManifest(const std::optional<std::string>& text, bool multiRelease) {
  if (!text) {
    if (!multiRelease) return std::nullopt;
    return std::string("Manifest-Version: 1.0\r\n") + kMultiReleaseLine + "\r\n";
  }
  std::string manifest;
  bool inMainSection = true;
  bool dropping = false;  // the lines of a dropped attribute, continuations too
  for (size_t start = 0; start < text->size();) {
    size_t end = text->find_first_of("\r\n", start);
    if (end == std::string::npos) end = text->size();
    size_t next = end == text->size() ? end : end + 1;
    if (text->compare(end, 2, "\r\n") == 0) ++next;
    const std::string_view line(text->data() + start, end - start);
    const std::string_view withEnd(text->data() + start, next - start);
    start = next;
    if (inMainSection && line.empty()) {
      if (multiRelease) manifest += kMultiReleaseLine;
      inMainSection = false;
    } else if (inMainSection && line.front() != ' ') {
      dropping = beginsAttribute(line, "Class-Path") || (multiRelease && beginsAttribute(line, "Multi-Release"));
    }
    if (!(inMainSection && dropping)) manifest.append(withEnd);
  }
  if (inMainSection) {
    if (!manifest.empty() && manifest.back() != '\n' && manifest.back() != '\r') manifest += "\r\n";
    if (multiRelease) manifest += kMultiReleaseLine;
  }
  return manifest;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text = names.front();
  if (names.size() > 1) text = std::to_string(names.size()) + " entries, such as " + text;
  return text;
}

}  // namespace

void writeFlatEntries(CZipWriter& zip, const std::vector<CPackagedJar>& jars, const std::vector<std::string>& ownEntries,
                      const Warn& warn) {
  const std::vector<const CPackagedJar*> order = inSearchOrder(jars);
  std::map<const CPackagedJar*, bool> multiRelease;
  for (const CPackagedJar* jar : order) {
    multiRelease[jar] = CJarManifest::read(*jar->directory, jar->entryName).declaresMultiRelease();
  }
  const bool packageMultiRelease =
      std::any_of(order.begin(), order.end(), [&](const CPackagedJar* jar) { return multiRelease[jar]; });

  std::set<std::string> written(ownEntries.begin(), ownEntries.end());
  // By the name an entry serves: the lowest version at which a jar before
  // the current one serves it (0 for the name itself). A jar's entry is
  // kept below that version only, so each Java release finds the entry of
  // the jar the launcher would serve.
  std::map<std::string, int32_t> servedFrom;
  std::vector<EntryCopy> copies;
  std::vector<ServiceFile> services;
  for (const CPackagedJar* jar : order) {
    const CZipReader& reader = *jar->directory;
    std::vector<std::string> signatures;
    std::vector<std::string> unservedVersions;
    std::map<std::string, int32_t> held;  // served name: the jar's lowest version of it
    for (int32_t i = 0; i < reader.entryCount(); ++i) {
      const std::string name = entryName(reader, i);
      const CEntryKind kind = entryKind(name);
      if (kind == CEntryKind::Manifest || kind == CEntryKind::JarIndex) continue;
      if (kind == CEntryKind::Signature) {
        signatures.push_back(name);
        continue;
      }
      if (kind == CEntryKind::Service) {
        auto file = std::find_if(services.begin(), services.end(), [&](const ServiceFile& f) { return f.name == name; });
        if (file == services.end()) file = services.insert(services.end(), ServiceFile{name, {}});
        addProviders(readEntry(*jar, i), file->providers);
        continue;
      }
      size_t rest = 0;
      int32_t version = multiReleaseVersion(name, rest);
      std::string served = name;
      if (version != 0 && multiRelease[jar]) {
        served = name.substr(rest);
      } else if (version != 0 && packageMultiRelease) {
        unservedVersions.push_back(name);
        continue;
      } else {
        version = 0;
      }
      const auto [own, first] = held.emplace(served, version);
      if (!first) own->second = std::min(own->second, version);
      const auto before = servedFrom.find(served);
      if (before != servedFrom.end() && before->second <= version) continue;
      if (written.insert(name).second) copies.push_back({jar, i});
    }
    for (const auto& [served, version] : held) {
      const auto [lowest, first] = servedFrom.emplace(served, version);
      if (!first) lowest->second = std::min(lowest->second, version);
    }

    if (!signatures.empty()) {
      warn(jar->entryName + " is signed (" + listed(signatures) +
           "): a flat package leaves its signature files out, so its classes are not signed");
    }
    if (!unservedVersions.empty()) {
      const bool one = unservedVersions.size() == 1;
      warn(jar->entryName + " is not multi-release; " + listed(unservedVersions) + (one ? " is" : ", are") +
           " left out, since the flat package is multi-release and would serve " + (one ? "it" : "them"));
    }
    CEntryIndex index;
    index.build(reader, 0, 0);
    std::vector<std::string> nested;
    for (const int32_t position : index.nestedArchives()) {
      nested.emplace_back(index.at(position).name, size_t(index.at(position).length));
    }
    if (!nested.empty()) {
      warn(jar->entryName + " holds " + (nested.size() == 1 ? "the archive " : "archives, such as ") + nested.front() +
           ", which a flat package keeps as " + (nested.size() == 1 ? "a resource" : "resources") +
           ": no class or resource is served from inside it");
    }
  }

  // Readers that take the manifest from the start of a jar find it first.
  if (const auto manifest = flatManifest(CJarManifest::readText(*jars[0].directory, jars[0].entryName),
                                         packageMultiRelease)) {
    zip.add(kManifestName, reinterpret_cast<const uint8_t*>(manifest->data()), manifest->size(),
            zip::kMethodDeflated);
  }
  for (const EntryCopy& copy : copies) {
    const std::vector<uint8_t> bytes = readEntry(*copy.jar, copy.entry);
    const uint16_t method = copy.jar->directory->facts(copy.entry).method;
    zip.add(entryName(*copy.jar->directory, copy.entry), bytes.data(), bytes.size(), method);
  }
  for (const ServiceFile& file : services) {
    if (!written.insert(file.name).second) continue;
    std::string text;
    for (const std::string& provider : file.providers) text += provider + "\n";
    zip.add(file.name, reinterpret_cast<const uint8_t*>(text.data()), text.size(), zip::kMethodDeflated);
  }
}

}  // namespace qov
