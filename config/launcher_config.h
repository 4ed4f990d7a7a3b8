// The launcher's configuration: the side file next to the executable and the
// text embedded in it, read once into one text and scanned again for every
// lookup. Read-only once constructed.
#pragma once

#include "base/text_buffer.h"

namespace qov {

// The start-time current directory and the executable's directory, each
// ending with the directory separator. Written only by the CLauncherConfig
// constructor.
extern CTextBuffer g_startDirectory;
extern CTextBuffer g_applicationHome;

class CLauncherConfig : public CTextBuffer {
public:
  // Receives each value of a repeated key; value lives only during the call.
  using ValueCallback = void (*)(void* context, const char* value);

  // Reads the configuration of the running executable.
  CLauncherConfig();
  // Reads the configuration as if the running executable were exePath.
  explicit CLauncherConfig(const char* exePath);
  CLauncherConfig(const CLauncherConfig&) = delete;
  CLauncherConfig& operator=(const CLauncherConfig&) = delete;

  // Scans the lines whose beginning equals key, ignoring ASCII case: without
  // a callback returns the first one's value (empty when none matches);
  // with one passes every value in text order and returns the empty text.
  // embeddedOnly skips the side file.
  CTextBuffer scanKey(const char* key, ValueCallback callback, void* context, bool embeddedOnly) const;
  CTextBuffer getValue(const char* key, bool embeddedOnly) const;

  // scanKey callback: appends the expanded value to a CStringList.
  static void appendExpandedValue(void* context, const char* value);

  // The executable's full path, and its directory ending with the separator.
  CTextBuffer getApplicationPath() const;
  CTextBuffer getApplicationHome() const;

  // The executable, then every configured "classpath" entry (side file
  // first), then CLASSPATH and CLASS_PATH as they stand, joined by the
  // class-path separator. An executable whose path holds that separator
  // cannot be named in it and is left out (see executableOnClassPath); a
  // class path left with nothing names the null device.
  CTextBuffer getClassPath() const;
  // False when the class path cannot name the executable: its path holds
  // the class-path separator.
  bool executableOnClassPath() const;
  // scanKey callback: appends the resolved entries of one "classpath" value,
  // each behind a separator, to a CTextBuffer.
  static void appendClassPathEntries(void* context, const char* value);

  // Where the embedded text begins in the combined text.
  int32_t embeddedStart() const { return m_embeddedStart; }

private:
  void readSideFile();

  int32_t m_embeddedStart = 0;
  CTextBuffer m_exePath;
};

}  // namespace qov
