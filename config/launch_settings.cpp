#include "config/launch_settings.h"

#include <iterator>

#include "base/text_buffer.h"
#include "base/trace.h"
#include "config/config_path.h"
#include "config/environment_expansion.h"
#include "config/line_reader.h"
#include "platform/directory.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "setting_keys.h"

namespace qov {
namespace {

using setting::Key;

// A few lines of settings; anything larger is not a side file someone wrote.
constexpr int64_t kMaxSideFileSize = 1024 * 1024;

// A line that sets a key.
struct Line {
  Key key;
  std::string_view value;
  bool embedded;
};

const char* sourceName(bool embedded) { return embedded ? "the embedded configuration" : "the side file"; }

// Only the space character counts as a blank.
size_t skipBlanks(std::string_view line, size_t pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  return pos;
}

// True when text begins with key, ignoring ASCII case. Nothing is asked of
// the character after it.
bool beginsWithKey(std::string_view text, std::string_view key) {
  return text.size() >= key.size() && equalsNoCase(text.substr(0, key.size()), key);
}

// Appends the lines of text that set a key. No key begins another, so a line
// sets one key at most.
void addLines(std::string_view text, bool embedded, std::vector<Line>& lines) {
  CLineReader reader(text);
  std::string_view line;
  while (reader.readLine(line)) {
    const size_t keyStart = skipBlanks(line, 0);
    for (size_t k = 0; k < std::size(setting::kNames); ++k) {
      const std::string_view name = setting::kNames[k];
      if (beginsWithKey(line.substr(keyStart), name)) {
        lines.push_back({Key(k), line.substr(skipBlanks(line, keyStart + name.size())), embedded});
        break;
      }
    }
  }
}

enum class From { Both, EmbeddedOnly };
enum class Form { AsWritten, Expanded };

// Calls visit with each value of key and where it came from, in order, until
// visit returns false. A key that no line sets is traced as not set.
template <typename Visit>
void forEachValue(const std::vector<Line>& lines, Key key, From from, Visit visit) {
  bool set = false;
  for (const Line& line : lines) {
    if (line.key != key || (from == From::EmbeddedOnly && !line.embedded)) continue;
    set = true;
    if (!visit(line.value, sourceName(line.embedded))) break;
  }
  if (!set) trace(1, "%s is not set", setting::nameOf(key));
}

// The first value of key; empty when none.
std::string firstValue(const std::vector<Line>& lines, Key key, From from = From::Both, Form form = Form::AsWritten) {
  std::string found;
  forEachValue(lines, key, from, [&](std::string_view value, const char* source) {
    found = form == Form::Expanded ? expandEnvironment(value) : std::string(value);
    trace(1, "%s \"%s\" from %s", setting::nameOf(key), found.c_str(), source);
    return false;
  });
  return found;
}

// Every value of key.
std::vector<std::string> everyValue(const std::vector<Line>& lines, Key key, From from, Form form) {
  std::vector<std::string> values;
  forEachValue(lines, key, from, [&](std::string_view value, const char* source) {
    values.push_back(form == Form::Expanded ? expandEnvironment(value) : std::string(value));
    trace(1, "%s \"%s\" from %s", setting::nameOf(key), values.back().c_str(), source);
    return true;
  });
  return values;
}

// The directory of path, up to and with its last separator.
std::string directoryOf(const std::string& path) {
  const size_t separator = path.rfind(platform::kDirectorySeparator);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string startDirectory() {
  std::string directory = platform::currentDirectory();
  if (!directory.empty() && directory.back() != platform::kDirectorySeparator) {
    directory += platform::kDirectorySeparator;
  }
  return directory;
}

// The side file is named after the executable (see sideFileStemLength); the
// first candidate that opens as a regular file is the side file, even when
// empty. One that is too large, or that someone else could have written, is
// refused, with a warning. Its text ends at its first zero byte.
std::string readSideFile(const std::string& executable, std::vector<std::string>& warnings) {
  if (executable.empty()) return std::string();  // without our own path there is no side file to name
  const std::string stem = executable.substr(0, platform::sideFileStemLength(executable.c_str(), executable.size()));
  for (const char* extension : {".cfg", ".config"}) {
    const std::string name = stem + extension;
    platform::CReadOnlyFile file;
    if (!platform::fileExists(name.c_str()) || !file.open(name.c_str())) continue;
    const int64_t size = file.size();
    std::string refusal;
    if (file.writersTrusted(executable.c_str(), refusal)) {
      if (size < 0) refusal = "its size cannot be read";
      if (size > kMaxSideFileSize) refusal = "larger than 1 MiB";
    }
    if (!refusal.empty()) {
      warnings.push_back("side file " + name + " ignored: " + refusal);
      trace(1, "side file %s ignored: %s", name.c_str(), refusal.c_str());
      return std::string();
    }
    std::string text(size_t(size), '\0');
    const int64_t got = file.readAt(0, text.data(), text.size());
    // A short read keeps only the bytes that arrived.
    text.resize(size_t(got > 0 ? got : 0));
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
      text.resize(zero);
      trace(1, "side file %s: %d bytes, up to a zero byte", name.c_str(), int(text.size()));
    } else {
      trace(1, "side file %s: %d bytes", name.c_str(), int(text.size()));
    }
    return text;
  }
  trace(1, "no side file: neither %s.cfg nor %s.config opens", stem.c_str(), stem.c_str());
  return std::string();
}

// Appends element to a class path, behind a separator when something goes
// before it.
void appendElement(std::string& classPath, std::string_view element) {
  if (!classPath.empty()) classPath += platform::kClassPathSeparator;
  classPath += element;
}

// Appends the elements of a class path in the system's own syntax, passing
// over the empty ones: the runtime would read each as the current directory.
void appendNonEmptyElements(std::string& classPath, std::string_view value) {
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find(platform::kClassPathSeparator, start);
    if (end == std::string_view::npos) end = value.size();
    if (end > start) appendElement(classPath, value.substr(start, end - start));
    start = end + 1;
  }
}

// The value is split before expansion. An entry that then holds the
// class-path separator (from a variable's value, or from the application's
// folder) cannot be named: the runtime would split it again, and take a
// relative piece below the current directory. It is left out.
void appendClassPathEntries(std::string& classPath, std::string_view value, const CLaunchSettings& settings) {
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find_first_of(platform::kClassPathSplitters, start);
    if (end == std::string_view::npos) end = value.size();
    if (end > start) {
      const std::string entry = resolveConfigPath(expandEnvironment(value.substr(start, end - start)),
                                                  settings.applicationHome, settings.startDirectory);
      if (entry.find(platform::kClassPathSeparator) != std::string::npos) {
        trace(1, "classpath entry \"%s\" left out: the class path cannot name it", entry.c_str());
      } else {
        appendElement(classPath, entry);
      }
    }
    start = end + 1;
  }
}

std::string classPathOf(const std::vector<Line>& lines, const CLaunchSettings& settings) {
  std::string classPath = settings.executableOnClassPath ? settings.executable : std::string();
  forEachValue(lines, Key::Classpath, From::Both, [&](std::string_view value, const char* source) {
    const size_t start = classPath.size();
    appendClassPathEntries(classPath, value, settings);
    trace(1, "classpath \"%.*s\" from %s, entries \"%s\"", int(value.size()), value.data(), source,
          classPath.c_str() + start);
    return true;
  });
  // The environment's class paths go in as they stand, but for their empty
  // elements.
  for (const char* name : {"CLASSPATH", "CLASS_PATH"}) {
    if (const auto value = platform::environmentVariable(name)) {
      trace(1, "%s \"%s\" from the environment", name, value->c_str());
      appendNonEmptyElements(classPath, *value);
    }
  }
  if (classPath.empty()) classPath = platform::kNullDevice;
  return classPath;
}

}  // namespace

CLaunchSettings readLaunchSettings(const std::string& executable, std::string_view embedded) {
  CLaunchSettings settings;
  settings.executable = executable;
  settings.applicationHome = directoryOf(executable);
  settings.startDirectory = startDirectory();
  trace(1, "executable %s", executable.c_str());

  std::vector<Line> lines;
  const std::string side = readSideFile(executable, settings.warnings);
  addLines(side, false, lines);
  if (embedded.size() > kMaxEmbeddedConfigurationSize) embedded = std::string_view();
  trace(1, "embedded configuration: %d bytes", int(embedded.size()));
  addLines(embedded, true, lines);

  settings.mainClass = firstValue(lines, Key::Mainclass, From::EmbeddedOnly);
  settings.minimumJre = firstValue(lines, Key::Minjre);
  settings.minimumJava = firstValue(lines, Key::Minjava);
  settings.options = everyValue(lines, Key::Option, From::Both, Form::Expanded);
  settings.properties = everyValue(lines, Key::Property, From::Both, Form::Expanded);
  settings.executableOnClassPath = executable.find(platform::kClassPathSeparator) == std::string::npos;
  settings.classPath = classPathOf(lines, settings);
  const std::string library = firstValue(lines, Key::Jvmdll, From::Both, Form::Expanded);
  if (!library.empty()) {
    settings.runtimeLibrary = resolveConfigPath(library, settings.applicationHome, settings.startDirectory);
  }
  settings.bundledRuntimeDigest = firstValue(lines, Key::Bundledruntime);
  settings.runtimeOrder = firstValue(lines, Key::JreOrder);
  settings.splashImage = firstValue(lines, Key::Splash);
  settings.flat = firstValue(lines, Key::Layout, From::EmbeddedOnly) == "flat";
  settings.classDataCache = firstValue(lines, Key::Classdatacache) == "on";
  settings.jarsInGivenOrder = firstValue(lines, Key::Jarorder, From::EmbeddedOnly) == "given";
  for (const std::string& value : everyValue(lines, Key::Unpacklib, From::EmbeddedOnly, Form::AsWritten)) {
    const size_t space = value.find(' ');
    settings.unpackedLibraries.push_back(
        {value.substr(0, space), space == std::string::npos ? std::string() : value.substr(space + 1)});
  }
  return settings;
}

}  // namespace qov
