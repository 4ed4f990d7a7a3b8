/*
 * Checks a Java runtime image folder and packages it. The constructor collects every regular file
 * below the folder, failing on names, links and special files the launcher could not unpack, and
 * sorts the files by path. It checks that the target's runtime library is built for the right
 * machine, then maps each file to add a line of digest, size, mode and path to the manifest. write
 * later maps each file again and fails when its size differs from the one digested.
 */
#include "tools/runtime_image.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "archive/zip_format.h"
#include "base/sha256.h"
#include "platform/file.h"
#include "tools/pack_error.h"
#include "tools/pe_image.h"
#include "tools/zip_writer.h"

namespace qov {
namespace fs = std::filesystem;
namespace {

constexpr uint16_t kElfX86 = 3;
constexpr uint16_t kElfX86_64 = 62;
constexpr uint16_t kPeI386 = 0x14C;
constexpr uint16_t kPeAmd64 = 0x8664;

// Where each target's runtime keeps its library, and the machine it must be
// built for. Any one of the libraries will do; each present must suit.
const struct {
  const char* target;
  const char* libraries[2];  // the second one null when there is one only
  bool pe;
  uint16_t machine;
} kRuntimeLibraries[] = {
    {"linux-x86_64", {"lib/server/libjvm.so", nullptr}, false, kElfX86_64},
    {"windows-x86", {"bin/client/jvm.dll", "bin/server/jvm.dll"}, true, kPeI386},
    {"windows-x64", {"bin/server/jvm.dll", nullptr}, true, kPeAmd64},
};

// Names a machine for messages; an unknown one is shown in hex for PE and in decimal for ELF, so
// PE 0x0200 gives "machine 0x0200".
std::string machineName(bool pe, uint16_t machine) {
  const struct {
    bool pe;
    uint16_t machine;
    const char* name;
  } known[] = {{false, kElfX86, "i386"}, {false, kElfX86_64, "x86-64"}, {false, 40, "ARM"}, {false, 183, "AArch64"},
               {true, kPeI386, "i386"},  {true, kPeAmd64, "x86-64"},    {true, 0x1C4, "ARM"}, {true, 0xAA64, "ARM64"}};
  for (const auto& k : known) {
    if (k.pe == pe && k.machine == machine) return k.name;
  }
  char text[32];
  std::snprintf(text, sizeof text, pe ? "machine 0x%04X" : "machine %u", unsigned(machine));
  return text;
}

// Accepts only strict UTF-8: bad lead or continuation bytes, cut-off sequences, overlong forms,
// surrogates and values above 0x10FFFF all fail.
bool isUtf8(const std::string& text) {
  static const uint32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};  // by sequence length: no overlong forms
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 110xxxxx gives 2, 1110xxxx 3, 11110xxx 4; a stray
    // continuation byte or 0xF8 and above gives 0.
    const size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The lead keeps its low 7 - length bits; for length 3 the mask is 0x7F >> 3 = 0x0F.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // For example, C0 80 decodes to 0, which is below kLowest[2] = 0x80, so this overlong form
    // fails.
    if (code < kLowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

[[noreturn]] void fail(const std::string& why) { throw CPackError("--bundle-runtime: " + why); }

// Why the launcher could not unpack a file or folder of this name on every
// system it runs on, or null when it can.
const char* nameProblem(const std::string& name) {
  // "." and ".." would name the folder itself or its parent when unpacked.
  if (name.empty() || name == "." || name == "..") return "is not a name a file can have";
  if (name.find('\\') != std::string::npos) return "contains a backslash";
  const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
  if (std::any_of(name.begin(), name.end(), control)) return "contains a control character";
  if (!isUtf8(name)) return "is not valid UTF-8";
  return nullptr;
}

}  // namespace

CRuntimeImage::CRuntimeImage(const std::string& folder, const std::string& target) : m_folder(folder) {
  std::error_code error;
  // The error code keeps a failure to look at the folder from throwing; it counts as the folder
  // not being a folder.
  if (!fs::is_directory(fs::path(folder), error)) fail(folder + " is not a folder");
  try {
    collect(folder, "");
  } catch (const std::system_error& e) {
    fail("cannot read " + folder + ": " + e.what());
  }
  // Sorting by path in byte order gives the manifest an order that does not depend on how the
  // system lists files.
  std::sort(m_files.begin(), m_files.end(), [](const File& a, const File& b) { return a.path < b.path; });
  checkLibrary(target);

  for (File& file : m_files) {
    platform::CFileMapping bytes;
    map(file, bytes);
    // The size comes from the same mapping that is digested, so the size and the digest describe
    // the same bytes.
    file.size = bytes.size();
    m_manifest += sha256Hex(bytes.data(), bytes.size()) + " " + std::to_string(file.size) +
                  (file.executable ? " 755 " : " 644 ") + file.path + "\n";
  }
}

void CRuntimeImage::collect(const std::string& folder, const std::string& prefix) {
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(folder))) {
    const std::string name = entry.path().filename().u8string();
    const std::string path = prefix + name;
    // The name itself could garble the message.
    if (const char* problem = nameProblem(name)) fail("a name in " + shown(prefix) + " " + problem);
    const fs::file_status status = entry.symlink_status();
    // symlink_status does not follow a link, so a link is seen as a link rather than as what it
    // points to.
    if (fs::is_symlink(status)) fail(shown(path) + " is a symbolic link; copy what it points to instead");
    if (fs::is_directory(status)) {
      collect(entry.path().string(), path + "/");
    } else if (fs::is_regular_file(status)) {
      // Only the owner's execute bit decides between 755 and 644 in the manifest.
      const bool executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
      m_files.push_back({path, entry.path().string(), 0, executable});
    } else {
      fail(shown(path) + " is neither a file nor a folder");
    }
  }
}

void CRuntimeImage::checkLibrary(const std::string& target) const {
  // target must be one of the kRuntimeLibraries names.
  const auto& wanted = *std::find_if(std::begin(kRuntimeLibraries), std::end(kRuntimeLibraries),
                                     [&](const auto& l) { return target == l.target; });
  bool found = false;
  // Each listed library that is present is checked; absent ones are skipped, and only finding none
  // of them fails.
  for (const char* library : wanted.libraries) {
    if (!library) continue;
    const auto file = std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.path == library; });
    if (file == m_files.end()) continue;
    found = true;
    platform::CFileMapping bytes;
    map(*file, bytes);
    std::string builtFor;
    if (wanted.pe) {
      try {
        // A CPackError from CPeImage, naming the file, is thrown again with the option's prefix.
        const uint16_t machine = CPeImage(bytes.data(), bytes.size(), shown(file->path)).machine();
        if (machine != wanted.machine) builtFor = machineName(true, machine);
      } catch (const CPackError& e) {
        fail(e.what());
      }
    } else {
      // The class (2: 64 bits), the byte order (2: big-endian) and the machine lead the header.
      const uint8_t* header = bytes.data();
      // Twenty bytes are needed so the machine field at 18 and 19 can be read.
      if (bytes.size() < 20 || header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') {
        fail(shown(file->path) + " is not an ELF file");
      }
      // Byte order 2 reads the machine big-endian; any other value reads it little-endian.
      const uint16_t machine = header[5] == 2 ? uint16_t(header[18] << 8 | header[19])
                                              : uint16_t(header[18] | header[19] << 8);
      if (machine != wanted.machine) {
        builtFor = machineName(false, machine);
      } else if (header[4] != 2) {
        builtFor = "32-bit " + machineName(false, machine);
      }
    }
    if (!builtFor.empty()) {
      fail(shown(file->path) + " is built for " + builtFor + ", not " + machineName(wanted.pe, wanted.machine));
    }
  }
  if (!found) {
    // For windows-x86 this reads "bin/client/jvm.dll or bin/server/jvm.dll".
    const std::string libraries =
        std::string(wanted.libraries[0]) + (wanted.libraries[1] ? std::string(" or ") + wanted.libraries[1] : "");
    fail(m_folder + " has no " + libraries + ": not a runtime image for " + target);
  }
}

void CRuntimeImage::map(const File& file, platform::CFileMapping& bytes) const {
  if (!bytes.open(file.source.c_str())) fail("cannot read " + shown(file.path));
}

std::string CRuntimeImage::shown(const std::string& path) const {
  const char last = m_folder.back();
  // A '/' is added only when the folder as given does not already end in a separator.
  return m_folder + (last == '/' || last == '\\' ? "" : "/") + path;
}

std::string CRuntimeImage::digest() const {
  // The digest covers the whole manifest text, so it changes with any file's content, size, mode
  // or path.
  return sha256Hex(reinterpret_cast<const uint8_t*>(m_manifest.data()), m_manifest.size());
}

std::vector<std::string> CRuntimeImage::entryNames() const {
  // The manifest entry comes first, as write adds it first.
  std::vector<std::string> names{kRuntimeManifestEntry};
  for (const File& file : m_files) names.push_back(kRuntimeEntryPrefix + file.path);
  return names;
}

void CRuntimeImage::write(CZipWriter& zip) const {
  zip.add(kRuntimeManifestEntry, reinterpret_cast<const uint8_t*>(m_manifest.data()), m_manifest.size(),
          zip::kMethodStored);
  for (const File& file : m_files) {
    platform::CFileMapping bytes;
    map(file, bytes);
    // The manifest gives the size it had when it was digested.
    if (bytes.size() != file.size) fail(shown(file.path) + " changed while it was being packaged");
    zip.add(kRuntimeEntryPrefix + file.path, bytes.data(), bytes.size(), zip::kMethodStored);
  }
}

}  // namespace qov
