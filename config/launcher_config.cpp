#include "config/launcher_config.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "archive/archive_comment_text.h"
#include "base/trace.h"
#include "config/config_path.h"
#include "config/environment_expansion.h"
#include "config/line_reader.h"
#include "platform/directory.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"

namespace qov {
namespace {

// A few lines of settings; anything larger is not a side file someone wrote.
constexpr int64_t kMaxSideFileSize = 1024 * 1024;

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

const char* sourceName(bool embedded) { return embedded ? "the embedded configuration" : "the side file"; }

// The directory of path, up to and with its last separator.
CTextBuffer directoryOf(const CTextBuffer& path) {
  int32_t length = path.length();
  while (length > 0 && path[length - 1] != platform::kDirectorySeparator) --length;
  return path.left(length);
}

// Appends the elements of a class path in the system's own syntax, each
// behind a separator when something goes before it, passing over the empty ones.
void appendNonEmptyElements(CTextBuffer& classPath, const std::string& value) {
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find(platform::kClassPathSeparator, start);
    if (end == std::string::npos) end = value.size();
    if (end > start) {
      if (!classPath.empty()) classPath.append(platform::kClassPathSeparator);
      classPath.append(value.data() + start, int32_t(end - start));
    }
    start = end + 1;
  }
}

}  // namespace

CLauncherConfig::CLauncherConfig() : CLauncherConfig(platform::executablePath().c_str()) {}

CLauncherConfig::CLauncherConfig(const char* exePath)
    : m_exePath(exePath),
      m_applicationHome(directoryOf(m_exePath)),
      m_startDirectory(platform::currentDirectory().c_str()) {
  if (!m_startDirectory.empty() && m_startDirectory[m_startDirectory.length() - 1] != platform::kDirectorySeparator) {
    m_startDirectory.append(platform::kDirectorySeparator);
  }
  trace(1, "executable %s", m_exePath.c_str());
  readSideFile();
  if (!empty()) append("\r\n", 2);
  m_embeddedStart = length();
  append(CArchiveCommentText(m_exePath.c_str()));
  trace(1, "embedded configuration: %d bytes", length() - m_embeddedStart);
}

// The side file is named after the executable (see sideFileStemLength); the
// first candidate that opens as a regular file is the side file, even when
// empty. One that is too large, or that someone else could have written, is
// refused, with a line on standard error: the embedded configuration runs
// alone. Its text ends at its first zero byte.
void CLauncherConfig::readSideFile() {
  if (m_exePath.empty()) return;  // without our own path there is no side file to name
  const CTextBuffer stem =
      m_exePath.left(int32_t(platform::sideFileStemLength(m_exePath.data(), size_t(m_exePath.length()))));
  for (const char* extension : {".cfg", ".config"}) {
    const CTextBuffer name = concat(stem, extension);
    platform::CReadOnlyFile file;
    if (!platform::fileExists(name.c_str()) || !file.open(name.c_str())) continue;
    const int64_t size = file.size();
    std::string refusal = file.writableByOthers(m_exePath.c_str());
    if (refusal.empty() && size < 0) refusal = "its size cannot be read";
    if (refusal.empty() && size > kMaxSideFileSize) refusal = "larger than 1 MiB";
    if (!refusal.empty()) {
      std::fprintf(stderr, "qov: side file %s ignored: %s\n", name.c_str(), refusal.c_str());
      trace(1, "side file %s ignored: %s", name.c_str(), refusal.c_str());
      return;
    }
    const int32_t start = length();
    const int64_t got = file.readAt(0, insertGap(start, int32_t(size)), size_t(size));
    // A short read keeps only the bytes that arrived.
    setLength(start + int32_t(got > 0 ? got : 0));
    const void* zero = std::memchr(data() + start, '\0', size_t(length() - start));
    if (zero) {
      setLength(int32_t(static_cast<const char*>(zero) - data()));
      trace(1, "side file %s: %d bytes, up to a zero byte", name.c_str(), length() - start);
    } else {
      trace(1, "side file %s: %d bytes", name.c_str(), length() - start);
    }
    return;
  }
  trace(1, "no side file: neither %s.cfg nor %s.config opens", stem.c_str(), stem.c_str());
}

template <typename Visit>
void CLauncherConfig::forEachValue(const char* key, bool embeddedOnly, Visit visit) const {
  if (!key) return;
  const CSpan<char> keyText(key, -1);
  const char* text = c_str();
  CLineReader reader(text + (embeddedOnly ? m_embeddedStart : 0));
  CTextBuffer line;
  bool matched = false;
  for (;;) {
    const bool embedded = reader.data() - text >= m_embeddedStart;
    if (!reader.readLine(line)) break;
    const int32_t keyStart = skipBlanks(line, 0);
    if (!matchesKey(line, keyStart, keyText)) continue;
    matched = true;
    if (!visit(line.mid(skipBlanks(line, keyStart + keyText.length())), embedded)) break;
  }
  if (!matched) trace(1, "%s is not set", key);
}

CTextBuffer CLauncherConfig::firstValue(const char* key, bool embeddedOnly, bool expand) const {
  CTextBuffer found;
  forEachValue(key, embeddedOnly, [&](CTextBuffer value, bool embedded) {
    found = expand ? expandEnvironment(value.c_str()) : std::move(value);
    trace(1, "%s \"%s\" from %s", key, found.c_str(), sourceName(embedded));
    return false;
  });
  return found;
}

CTextBuffer CLauncherConfig::getValue(const char* key, bool embeddedOnly) const {
  return firstValue(key, embeddedOnly, false);
}

void CLauncherConfig::getExpandedValues(const char* key, CStringList& values) const {
  forEachValue(key, false, [&](const CTextBuffer& value, bool embedded) {
    const CTextBuffer expanded = expandEnvironment(value.c_str());
    trace(1, "%s \"%s\" from %s", key, expanded.c_str(), sourceName(embedded));
    values.add(expanded.data(), expanded.length());
    return true;
  });
}

CTextBuffer CLauncherConfig::getClassPath() const {
  CTextBuffer entries;
  forEachValue("classpath", false, [&](const CTextBuffer& value, bool embedded) {
    const int32_t start = entries.length();
    appendClassPathEntries(entries, value.c_str());
    trace(1, "classpath \"%s\" from %s, entries \"%s\"", value.c_str(), sourceName(embedded), entries.c_str() + start);
    return true;
  });
  // Every entry begins with a separator; without the executable in front,
  // the first one goes.
  CTextBuffer classPath = executableOnClassPath() ? concat(m_exePath, entries) : entries.mid(1);
  // The environment's class paths go in as they stand, but for their empty
  // elements: the runtime would read each as the current directory.
  for (const char* name : {"CLASSPATH", "CLASS_PATH"}) {
    if (const auto value = platform::environmentVariable(name)) {
      trace(1, "%s \"%s\" from the environment", name, value->c_str());
      appendNonEmptyElements(classPath, *value);
    }
  }
  if (classPath.empty()) classPath.assign(platform::kNullDevice);
  return classPath;
}

bool CLauncherConfig::executableOnClassPath() const {
  return !containsChar(m_exePath.c_str(), platform::kClassPathSeparator);
}

// The value is split before expansion. An entry that then holds the
// class-path separator (from a variable's value, or from the application's
// folder) cannot be named: the runtime would split it again, and take a
// relative piece below the current directory. It is left out. Each entry goes
// in behind a separator.
void CLauncherConfig::appendClassPathEntries(CTextBuffer& entries, const char* value) const {
  const char* piece = value;
  while (*piece != '\0') {
    const char* end = piece;
    while (*end != '\0' && !containsChar(platform::kClassPathSplitters, *end)) ++end;
    if (end > piece) {
      const CTextBuffer raw(piece, int32_t(end - piece));
      const CTextBuffer entry = resolveConfigPath(expandEnvironment(raw.c_str()), m_applicationHome, m_startDirectory);
      if (containsChar(entry.c_str(), platform::kClassPathSeparator)) {
        trace(1, "classpath entry \"%s\" left out: the class path cannot name it", entry.c_str());
      } else {
        entries.append(platform::kClassPathSeparator);
        entries.append(entry);
      }
    }
    piece = *end != '\0' ? end + 1 : end;
  }
}

bool CLauncherConfig::flatLayout() const { return getValue("layout", true).compare("flat") == 0; }

CTextBuffer CLauncherConfig::getRuntimeLibrary() const {
  const CTextBuffer library = firstValue("jvmdll", false, true);
  return library.empty() ? library : resolveConfigPath(library, m_applicationHome, m_startDirectory);
}

}  // namespace qov
