/*
 * Opens path as a ZIP archive and prints its configuration, which is the archive's comment split
 * at CR LF, then its entries with their sizes. While the configuration lines are printed, they
 * also set the layout and the runtime digest that the entry list reports. The runtime image's
 * files are summed into one line.
 */
#include "tools/package_listing.h"

#include <algorithm>
#include <string>

#include "archive/zip_reader.h"
#include "tools/pack_error.h"
#include "tools/runtime_image.h"

namespace qov {

void listPackage(const char* path, std::FILE* out) {
  CZipReader reader;
  try {
    reader.open(path);
  } catch (const CZipError& error) {
    // Only a ZIP read failure becomes "is not a package"; any other error passes through
    // unchanged.
    throw CPackError(std::string(path) + " is not a package: " + error.what());
  }

  const CArchiveEnd& end = reader.end();
  if (end.certificateTableSize) {
    std::fprintf(out, "signed: a certificate table of %u bytes ends the file\n", unsigned(end.certificateTableSize));
  }
  // The lines end in CR LF in the package; here they end as text lines do.
  const CSpan<char> comment = reader.comment();
  std::string text(comment.data(), size_t(comment.length()));
  std::fprintf(out, "configuration (%zu bytes):\n", text.size());
  bool flat = false;
  std::string runtimeDigest;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    std::fprintf(out, "  %s\n", line.c_str());
    flat = flat || line == "layout flat";
    // "bundledruntime " is 15 characters, so the rest of the line is the digest; a later such line
    // replaces an earlier one.
    if (line.rfind("bundledruntime ", 0) == 0) runtimeDigest = line.substr(15);
    // Skips the CR LF; after the last line, start passes text.size() and the loop ends, so a
    // comment with no CR LF prints as a single line.
    start = end + 2;
  }

  std::fprintf(out, "entries (%d), %s:\n", int(reader.entryCount()),
               flat ? "flat: the jars' entries, served by the runtime's own loader" : "the jars nested");
  // A runtime image's hundreds of files say little one by one: they are
  // summed up in one line.
  int32_t runtimeFiles = 0;
  uint64_t runtimeSize = 0;
  for (int32_t i = 0; i < reader.entryCount(); ++i) {
    const CSpan<char> span = reader.entryName(i);
    const std::string name(span.data(), size_t(span.length()));
    if (name.rfind(kRuntimeEntryPrefix, 0) == 0) {
      ++runtimeFiles;
      runtimeSize += reader.uncompressedSize(i);
    } else if (name != kRuntimeManifestEntry) {
      std::fprintf(out, "  %10u  %.*s\n", unsigned(reader.uncompressedSize(i)), int(name.size()), name.data());
    }
  }
  if (runtimeFiles > 0) {
    std::fprintf(out, "  bundled runtime: %d files, %.1f MB", int(runtimeFiles), double(runtimeSize) / 1e6);
    // Only the first 16 characters of the digest are printed.
    if (!runtimeDigest.empty()) std::fprintf(out, " (digest %.16s...)", runtimeDigest.c_str());
    std::fputc('\n', out);
  }
}

}  // namespace qov
