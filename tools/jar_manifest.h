// The main section of a jar's manifest (META-INF/MANIFEST.MF): the
// attributes that hold for the whole jar, such as Main-Class and Class-Path.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "archive/zip_reader.h"

namespace qov {

class CJarManifest {
public:
  // Reads the main section of a manifest's text as the runtime does: lines
  // end in CR LF, LF or CR, a line that begins with a space continues the
  // one before, and the first empty line ends the section. A line without
  // "Name:" is skipped; of two attributes of one name the later counts.
  explicit CJarManifest(const std::string& text = std::string());

  // The manifest of jar, found as the runtime finds it (the name in any
  // case); an empty one when the jar has none. Throws CPackError, naming
  // jarPath, when the manifest cannot be read.
  static CJarManifest read(const CZipReader& jar, const std::string& jarPath);
  // The manifest's text as the jar holds it; nothing when it has none.
  // Throws as read does.
  static std::optional<std::string> readText(const CZipReader& jar, const std::string& jarPath);

  // The value of the attribute of that name in any case; empty when absent.
  std::string value(const std::string& name) const;
  // Multi-Release: true, as the launcher reads it (in any case): the jar's
  // META-INF/versions/K/ entries serve on Java K and later.
  bool declaresMultiRelease() const;

private:
  std::map<std::string, std::string> m_attributes;  // by lower-case name
};

}  // namespace qov
