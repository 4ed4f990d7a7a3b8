#include "config/launcher_config.h"

#include <string>

#include "archive/archive_comment_text.h"
#include "base/string_list.h"
#include "config/config_path.h"
#include "config/environment_expansion.h"
#include "config/line_reader.h"
#include "platform/directory.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"

namespace qov {

CTextBuffer g_startDirectory;
CTextBuffer g_applicationHome;

namespace {

// The largest side file that still leaves room in the text for the
// separator and the embedded configuration.
constexpr int64_t kMaxSideFileSize = INT32_MAX - 64 * 1024;

// Only the space character counts as a blank.
int32_t skipBlanks(const CTextBuffer& line, int32_t pos) {
  while (line.charAt(pos, '\0') == ' ') ++pos;
  return pos;
}

// True when the line continues at pos with the key, ignoring ASCII case.
// Nothing is asked of the character after it.
bool matchesKey(const CTextBuffer& line, int32_t pos, const CSpan<char>& key) {
  if (line.length() - pos < key.length()) return false;
  for (int32_t i = 0; i < key.length(); ++i) {
    if (asciiUpper(line[pos + i]) != asciiUpper(key.data()[i])) return false;
  }
  return true;
}

}  // namespace

CLauncherConfig::CLauncherConfig() : CLauncherConfig(platform::executablePath().c_str()) {}

CLauncherConfig::CLauncherConfig(const char* exePath) : m_exePath(exePath) {
  g_startDirectory.assign(platform::currentDirectory().c_str());
  if (!g_startDirectory.empty() && g_startDirectory[g_startDirectory.length() - 1] != platform::kDirectorySeparator) {
    g_startDirectory.append(platform::kDirectorySeparator);
  }

  int32_t homeLength = m_exePath.length();
  while (homeLength > 0 && m_exePath[homeLength - 1] != platform::kDirectorySeparator) --homeLength;
  g_applicationHome = m_exePath.left(homeLength);

  readSideFile();
  if (!empty()) append("\r\n", 2);
  m_embeddedStart = length();
  append(CArchiveCommentText(m_exePath.c_str()));
}

// The side file is named after the executable (see sideFileStemLength); the
// first candidate that opens is read whole, even when empty.
void CLauncherConfig::readSideFile() {
  if (m_exePath.empty()) return;  // without our own path there is no side file to name
  const CTextBuffer stem =
      m_exePath.left(int32_t(platform::sideFileStemLength(m_exePath.data(), size_t(m_exePath.length()))));
  for (const char* extension : {".cfg", ".config"}) {
    const CTextBuffer name = concat(stem, extension);
    platform::CReadOnlyFile file;
    if (!platform::fileExists(name.c_str()) || !file.open(name.c_str())) continue;
    const int64_t size = file.size();
    if (size <= 0 || size > kMaxSideFileSize) return;
    const int32_t start = length();
    const int64_t got = file.readAt(0, insertGap(start, int32_t(size)), size_t(size));
    // A short read keeps only the bytes that arrived.
    setLength(start + int32_t(got > 0 ? got : 0));
    return;
  }
}

CTextBuffer CLauncherConfig::scanKey(const char* key, ValueCallback callback, void* context, bool embeddedOnly) const {
  if (!key) return CTextBuffer();
  const CSpan<char> keyText(key, -1);
  CLineReader reader(c_str() + (embeddedOnly ? m_embeddedStart : 0));
  CTextBuffer line;
  while (reader.readLine(line)) {
    const int32_t keyStart = skipBlanks(line, 0);
    if (!matchesKey(line, keyStart, keyText)) continue;
    CTextBuffer value = line.mid(skipBlanks(line, keyStart + keyText.length()));
    if (!callback) return value;
    callback(context, value.c_str());
  }
  return CTextBuffer();
}

CTextBuffer CLauncherConfig::getValue(const char* key, bool embeddedOnly) const {
  return scanKey(key, nullptr, nullptr, embeddedOnly);
}

void CLauncherConfig::appendExpandedValue(void* context, const char* value) {
  const CTextBuffer expanded = expandEnvironment(value);
  static_cast<CStringList*>(context)->add(expanded.data(), expanded.length());
}

CTextBuffer CLauncherConfig::getApplicationPath() const { return m_exePath; }

CTextBuffer CLauncherConfig::getApplicationHome() const { return g_applicationHome; }

CTextBuffer CLauncherConfig::getClassPath() const {
  CTextBuffer entries;
  scanKey("classpath", appendClassPathEntries, &entries, false);
  // Every entry begins with a separator; without the executable in front,
  // the first one goes.
  CTextBuffer classPath = executableOnClassPath() ? concat(m_exePath, entries) : entries.mid(1);
  // The environment's class paths go in as they stand, an empty one too.
  for (const char* name : {"CLASSPATH", "CLASS_PATH"}) {
    if (const auto value = platform::environmentVariable(name)) {
      if (!classPath.empty()) classPath.append(platform::kClassPathSeparator);
      classPath.append(value->data(), int32_t(value->size()));
    }
  }
  if (classPath.empty()) classPath.assign(platform::kNullDevice);
  return classPath;
}

bool CLauncherConfig::executableOnClassPath() const {
  return !containsChar(m_exePath.c_str(), platform::kClassPathSeparator);
}

// The value is split before expansion, so a variable whose value holds a
// separator still makes one entry.
void CLauncherConfig::appendClassPathEntries(void* context, const char* value) {
  CTextBuffer& entries = *static_cast<CTextBuffer*>(context);
  const char* piece = value;
  while (*piece != '\0') {
    const char* end = piece;
    while (*end != '\0' && !containsChar(platform::kClassPathSplitters, *end)) ++end;
    if (end > piece) {
      const CTextBuffer raw(piece, int32_t(end - piece));
      entries.append(platform::kClassPathSeparator);
      entries.append(resolveConfigPath(expandEnvironment(raw.c_str())));
    }
    piece = *end != '\0' ? end + 1 : end;
  }
}

}  // namespace qov
