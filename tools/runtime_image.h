// A Java runtime image (a jlink output folder) that a package carries in its
// archive: each regular file stored as qov-runtime/ + its path in the image,
// and a manifest that names each with its SHA-256, size and mode, one line
// a file ("<digest> <size> <644|755> <path>\n"), in byte order of the paths.
// The configuration names the manifest by its own digest, which lets the
// launcher check what it unpacks and name the folder it unpacks it into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qov {

class CZipWriter;
namespace platform {
class CFileMapping;
}

constexpr char kRuntimeEntryPrefix[] = "qov-runtime/";
constexpr char kRuntimeManifestEntry[] = "qov-runtime.manifest";

class CRuntimeImage {
public:
  struct File {
    std::string path;  // in the image, '/' between its parts (UTF-8)
    std::string source;  // where it is read from
    uint64_t size;  // as digested
    bool executable;  // by its owner
  };

  // Reads the image in folder and digests its files. Throws CPackError for
  // what the launcher could not unpack as it is on every system (a symbolic
  // link, a special file, a name that is not portable UTF-8), and for an
  // image that holds no runtime library of the target's architecture.
  CRuntimeImage(const std::string& folder, const std::string& target);

  const std::vector<File>& files() const { return m_files; }
  // The SHA-256 of the manifest, as the configuration's bundledruntime.
  std::string digest() const;
  // The names of the entries write adds.
  std::vector<std::string> entryNames() const;
  // Adds the manifest and the files to zip, stored, so that they are
  // unpacked as plain copies with nothing to inflate.
  void write(CZipWriter& zip) const;

private:
  void collect(const std::string& folder, const std::string& prefix);
  void checkLibrary(const std::string& target) const;
  void map(const File& file, platform::CFileMapping& bytes) const;
  // The file as the user named it, for messages.
  std::string shown(const std::string& path) const;

  std::string m_folder;
  std::vector<File> m_files;
  std::string m_manifest;
};

}  // namespace qov
