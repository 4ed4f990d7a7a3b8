/*
 * Finds the home folder of the runtime an executable carries by passing unpackedFolder the
 * runtimes kind, the manifest digest and a callback that lists the runtime's files. The callback
 * reads the package's manifest entry and accepts it only when its SHA-256 equals digest. It then
 * turns each line into a PackedFile whose entry name is the path under the runtime prefix.
 */
#include "cache/bundled_runtime.h"

#include <cstdio>
#include <cstring>

#include "base/sha256.h"
#include "cache/unpacked_folder.h"

namespace qov {
namespace {

constexpr UnpackedKind kRuntimes{"runtimes", "bundledruntime", "runtime b"};
constexpr char kEntryPrefix[] = "qov-runtime/";
constexpr char kManifestEntry[] = "qov-runtime.manifest";

// A manifest's line: "DIGEST SIZE MODE PATH".
std::optional<PackedFile> manifestLine(const std::string& line) {
  // Sized for what the scan allows: 64 digest characters and three mode characters, each with its
  // terminator.
  char digest[65] = {};
  char mode[4] = {};
  long long size = 0;
  int consumed = 0;
  // All three fields must convert, and %n then marks where the path starts, after the whitespace,
  // so the path keeps any inner spaces: for "<64 hex> 120 644 lib/a b.so" the path is "lib/a
  // b.so".
  if (std::sscanf(line.c_str(), "%64s %lld %3s %n", digest, &size, mode, &consumed) != 3 || consumed == 0 ||
      size < 0) {
    return std::nullopt;
  }
  const bool executable = std::strcmp(mode, "755") == 0;
  if (!executable && std::strcmp(mode, "644") != 0) return std::nullopt;
  const std::string path = line.substr(size_t(consumed));
  return PackedFile{digest, size, executable, path, kEntryPrefix + path};
}

// The runtime's files, as the package's manifest of the given digest lists them.
std::optional<std::vector<PackedFile>> runtimeFiles(const std::string& executablePath, const std::string& digest,
                                                    PackageEntries& package, std::string& failure) {
  const auto manifest = package.byName.find(kManifestEntry);
  if (manifest == package.byName.end()) {
    failure = executablePath + " holds no " + kManifestEntry;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  // A failed read and a manifest whose SHA-256 differs from digest both end as "damaged" below,
  // which replaces readWhole's own reason.
  const bool read = package.archive.readWhole(manifest->second, bytes, failure) &&
                    sha256Hex(bytes.data(), bytes.size()) == digest;
  const std::optional<std::vector<std::string>> lines =
      read ? completeLines(std::string(bytes.begin(), bytes.end())) : std::nullopt;
  bool whole = lines.has_value();
  std::vector<PackedFile> files;
  // One bad line rejects the whole manifest, so no partial list is returned.
  for (size_t i = 0; whole && i < lines->size(); ++i) {
    std::optional<PackedFile> file = manifestLine((*lines)[i]);
    whole = file.has_value();
    if (whole) files.push_back(std::move(*file));
  }
  if (!whole) {
    failure = std::string(kManifestEntry) + " in " + executablePath + " is damaged";
    return std::nullopt;
  }
  return files;
}

}  // namespace

std::string bundledRuntimeHome(const std::string& executablePath, const std::string& digest, std::string& failure) {
  return unpackedFolder(
      executablePath, kRuntimes, digest,
      [&](PackageEntries& package, std::string& why) { return runtimeFiles(executablePath, digest, package, why); },
      failure);
}

}  // namespace qov
