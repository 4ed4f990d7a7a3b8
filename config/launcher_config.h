// The launcher's configuration: the side file next to the executable and the
// text embedded in it, read once into one text and scanned again for every
// lookup. Read-only once constructed. Every value handed out is traced as
// used, with the part of the text it came from.
#pragma once

#include "base/string_list.h"
#include "base/text_buffer.h"

namespace qov {

class CLauncherConfig : public CTextBuffer {
public:
  // Reads the configuration of the running executable.
  CLauncherConfig();
  // Reads the configuration as if the running executable were exePath.
  explicit CLauncherConfig(const char* exePath);
  CLauncherConfig(const CLauncherConfig&) = delete;
  CLauncherConfig& operator=(const CLauncherConfig&) = delete;

  // The value of the first line whose beginning equals key, ignoring ASCII
  // case; empty when none matches. embeddedOnly skips the side file.
  CTextBuffer getValue(const char* key, bool embeddedOnly) const;
  // Appends the value of every matching line, side file first, after
  // %NAME% expansion.
  void getExpandedValues(const char* key, CStringList& values) const;

  // The executable's full path, its directory and the start-time current
  // directory, each directory ending with the separator.
  CTextBuffer getApplicationPath() const { return m_exePath; }
  CTextBuffer getApplicationHome() const { return m_applicationHome; }
  CTextBuffer getStartDirectory() const { return m_startDirectory; }

  // The executable, then every configured "classpath" entry (side file
  // first), then the elements of CLASSPATH and CLASS_PATH as they stand,
  // joined by the class-path separator; no element is empty. The executable
  // or an entry whose path holds that separator cannot be named in it and is
  // left out (see executableOnClassPath); a class path left with nothing
  // names the null device.
  CTextBuffer getClassPath() const;
  // False when the class path cannot name the executable: its path holds
  // the class-path separator.
  bool executableOnClassPath() const;
  // True when the embedded configuration says "layout flat": the package
  // holds its jars' entries at the top of its archive, for the runtime's
  // own class loader. The side file cannot change what the archive holds.
  bool flatLayout() const;
  // The configured "jvmdll" after %NAME% expansion, resolved like every
  // configured path; empty when the value is empty or absent.
  CTextBuffer getRuntimeLibrary() const;

  // Where the embedded text begins in the combined text.
  int32_t embeddedStart() const { return m_embeddedStart; }

private:
  // Calls visit with each matching line's value and whether it lies in the
  // embedded text, in text order, until visit returns false. A key that no
  // line matches is traced as not set.
  template <typename Visit>
  void forEachValue(const char* key, bool embeddedOnly, Visit visit) const;
  // The first value of key, after %NAME% expansion when expand is set.
  CTextBuffer firstValue(const char* key, bool embeddedOnly, bool expand) const;
  void readSideFile();
  void appendClassPathEntries(CTextBuffer& entries, const char* value) const;

  int32_t m_embeddedStart = 0;
  CTextBuffer m_exePath;
  CTextBuffer m_applicationHome;
  CTextBuffer m_startDirectory;
};

}  // namespace qov
