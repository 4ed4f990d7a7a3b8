/*
 * Finds names held by more than one packaged jar, or by an archive nested in one, and warns about
 * them. One CEntryIndex is built per archive in search order, with nested archives right after the
 * jar that holds them. The indexes are merged into one where equal names lie together, and each
 * run of equal names is walked. The first copy in a run is the one served, and each other
 * archive's copy is counted against the serving archive. When jars are nested, support classes are
 * counted per holding archive instead, and ordered maps give the warnings in order of archive
 * numbers.
 */
#include "tools/shared_entries.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <utility>

#include "archive/entry_index.h"
#include "tools/support_classes.h"

namespace qov {
namespace {

// One archive of the search order, with its index as the launcher builds it.
struct Archive {
  std::string name;  // the nested archives' names joined by "!"
  // Points at the jar's own reader, or at nestedReader for a nested archive.
  const CZipReader* reader = nullptr;
  CEntryIndex index;
  std::vector<uint8_t> inflated;  // a deflated nested archive's bytes
  // Archives are held by unique_ptr, so inflated and nestedReader keep their addresses as the
  // vector grows.
  CZipReader nestedReader;
};

// The number of entries counted for an archive or a pair of archives, and the first name met.
struct Shared {
  int32_t count = 0;
  std::string example;
};

std::string nameOf(const CEntryIndex::Pair& pair) { return std::string(pair.name, size_t(pair.length)); }

// rfind from position 0 matches only at the very start.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Names that jars share without harm where the layout puts them: those the
// runtime reads from every jar, and those the package keeps one of or none.
bool isLeftOut(const std::string& name, CPackageLayout layout) {
  switch (entryKind(name)) {
    case CEntryKind::Ordinary:
      return false;
    case CEntryKind::JarIndex:
      return layout == CPackageLayout::Flat;  // a flat package has none
    case CEntryKind::Licence:
      return layout == CPackageLayout::NestedJars;  // each jar keeps its own
    // Directories, manifests, signatures, services and module-info are left out under either
    // layout.
    default:
      return true;
  }
}

bool isSupportClass(const CEntryIndex::Pair& pair) {
  // The list is fetched anew for each name that is checked.
  const CSupportClassList classes = supportClasses();
  return std::any_of(classes.begin(), classes.end(), [&](const CSupportClass& c) {
    return compareNames(pair.name, pair.length, c.entryName, int32_t(std::char_traits<char>::length(c.entryName))) == 0;
  });
}

// Adds the archive nested in parent at index position, as the launcher opens
// it: not when empty or unreadable.
void addNested(std::vector<std::unique_ptr<Archive>>& archives, const Archive& parent, int32_t position) {
  const int32_t entry = parent.index.at(position).entry;
  const uint32_t size = parent.reader->uncompressedSize(entry);
  // Skipped like the launcher skips them: an empty archive, or one too large for an int32 size.
  if (size == 0 || size > uint32_t(INT32_MAX)) return;
  auto nested = std::make_unique<Archive>();
  try {
    // A stored nested archive is read in place; otherwise it is inflated into the Archive's own
    // buffer, which lives as long as the reader that uses it.
    const uint8_t* bytes = parent.reader->bytesInPlace(entry);
    if (!bytes) {
      nested->inflated.resize(size);
      parent.reader->readEntry(entry, nested->inflated.data());
      bytes = nested->inflated.data();
    }
    nested->nestedReader.openMemory(bytes, size);
  } catch (const CZipError&) {
    return;
  }
  nested->name = parent.name + "!" + nameOf(parent.index.at(position));
  nested->reader = &nested->nestedReader;
  // The archive number is its position in archives, which is how the warnings find its name later.
  nested->index.build(nested->nestedReader, int32_t(archives.size()), 0);
  archives.push_back(std::move(nested));
}

std::string counted(int32_t count, const char* one, const char* many) {
  // For example, counted(3, one, "classes ...") gives "3 classes ...", while a count of 1 gives
  // one alone.
  return count == 1 ? one : std::to_string(count) + " " + many;
}

}  // namespace

CEntryKind entryKind(const std::string& entryName) {
  std::string name = entryName;
  // The name is lowercased, so kinds match in any case.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (name.empty() || name.back() == '/') return CEntryKind::Directory;
  // With no '/', find_last_of gives npos, and npos + 1 wraps to 0, so file is the whole name.
  const std::string file = name.substr(name.find_last_of('/') + 1);
  // Signatures count only directly in META-INF, not below it; 9 is the length of "meta-inf/".
  const bool inMetaInf = startsWith(name, "meta-inf/") && name.find('/', 9) == std::string::npos;
  if (name == "meta-inf/manifest.mf") return CEntryKind::Manifest;
  if (name == "meta-inf/index.list") return CEntryKind::JarIndex;
  if (inMetaInf && (endsWith(file, ".sf") || endsWith(file, ".rsa") || endsWith(file, ".dsa") ||
                    endsWith(file, ".ec") || startsWith(file, "sig-"))) {
    return CEntryKind::Signature;
  }
  if (startsWith(name, "meta-inf/services/")) return CEntryKind::Service;
  if (startsWith(file, "license") || startsWith(file, "licence") || startsWith(file, "notice")) {
    return CEntryKind::Licence;
  }
  if (file == "module-info.class") return CEntryKind::ModuleInfo;
  return CEntryKind::Ordinary;
}

std::vector<const CPackagedJar*> inSearchOrder(const std::vector<CPackagedJar>& jars) {
  std::vector<const CPackagedJar*> ordered;
  for (const CPackagedJar& jar : jars) ordered.push_back(&jar);
  std::sort(ordered.begin(), ordered.end(), [](const CPackagedJar* a, const CPackagedJar* b) {
    return compareNames(a->entryName.data(), int32_t(a->entryName.size()), b->entryName.data(),
                        int32_t(b->entryName.size())) < 0;
  });
  return ordered;
}

void warnAboutSharedEntries(const std::vector<CPackagedJar>& jars, CPackageLayout layout,
                            const std::function<void(const std::string&)>& warn) {
  const bool nested = layout == CPackageLayout::NestedJars;
  std::vector<std::unique_ptr<Archive>> archives;
  for (const CPackagedJar* jar : inSearchOrder(jars)) {
    archives.push_back(std::make_unique<Archive>());
    Archive& archive = *archives.back();
    archive.name = jar->entryName;
    archive.reader = jar->directory;
    archive.index.build(*jar->directory, int32_t(archives.size() - 1), 0);
    // Only nested layouts add nested archives, since a flat package's runtime looks into none.
    if (!nested) continue;
    for (const int32_t position : archive.index.nestedArchives()) addNested(archives, archive, position);
  }
  std::vector<const CEntryIndex*> parts;
  for (const auto& archive : archives) parts.push_back(&archive->index);
  CEntryIndex tree;
  tree.merge(parts.data(), int32_t(parts.size()));

  // Equal names lie together, in search order.
  std::map<std::pair<int32_t, int32_t>, Shared> shared;  // by serving and unread archive
  std::map<int32_t, Shared> supportClasses;               // by unread archive
  const auto record = [](Shared& s, const CEntryIndex::Pair& pair) {
    if (s.count++ == 0) s.example = nameOf(pair);
  };
  // Each run from first to end holds one name; merge keeps search order, so tree.at(first) is the
  // copy served.
  for (int32_t first = 0, end; first < tree.count(); first = end) {
    const CEntryIndex::Pair& served = tree.at(first);
    for (end = first + 1; end < tree.count(); ++end) {
      if (compareNames(tree.at(end).name, tree.at(end).length, served.name, served.length) != 0) break;
    }
    const bool supportClass = nested && isSupportClass(served);
    // A name held once, or left out by its kind, is skipped; a support class is counted even when
    // only one archive holds it.
    if (!supportClass && (end - first == 1 || isLeftOut(nameOf(served), layout))) continue;
    for (int32_t i = first; i < end; ++i) {
      const CEntryIndex::Pair& copy = tree.at(i);
      // One archive's copies of a name lie side by side, so only the first of them is counted.
      if (i > first && copy.archive == tree.at(i - 1).archive) continue;  // one archive, one count
      if (supportClass) {
        record(supportClasses[copy.archive], copy);
      } else if (copy.archive != served.archive) {
        record(shared[{served.archive, copy.archive}], copy);
      }
    }
  }

  for (const auto& [archive, s] : supportClasses) {
    // With one class this reads "NAME holds the class X, ..."; with three, "NAME holds 3 classes
    // of the launcher's own, such as X, ...".
    warn(archives[size_t(archive)]->name + " holds " +
         counted(s.count, "the class ", "classes of the launcher's own, such as ") + s.example +
         ", which the package's own support classes replace");
  }
  for (const auto& [pair, s] : shared) {
    const std::string& serving = archives[size_t(pair.first)]->name;
    warn(serving + " and " + archives[size_t(pair.second)]->name + " both hold " +
         counted(s.count, "", "classes or resources, such as ") + s.example + "; " + serving + " serves " +
         (s.count == 1 ? "it" : "them"));
  }
}

}  // namespace qov
