/*
 * Filters a recorded class list for the dump in two passes. The first pass parses each class line
 * and drops it when it came from a file other than the executable, or when its superclass or
 * interfaces were already dropped, tracked by id. The second pass drops lambda-proxy lines whose
 * caller was only ever dropped, then rejoins the remaining lines. Comment and other @ lines pass
 * through unchanged.
 */
#include "cache/class_list.h"

#include <set>
#include <string_view>
#include <vector>

namespace qov {
namespace {

// Returns -1 for any non-hex character, which namesExecutable reads as no escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The words of a line, split at spaces.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  // Runs of spaces give no empty words, so "a  b" yields two words.
  for (size_t start = 0; start < line.size();) {
    const size_t end = std::min(line.find(' ', start), line.size());
    if (end > start) words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// A class's line: "NAME id: N [super: N] [interfaces: N...] [source: PATH]".
struct ClassLine {
  std::string_view name;
  std::string_view id;
  std::vector<std::string_view> references;  // the ids of its superclass and interfaces
  std::string_view source;                   // empty for a class of the runtime's own loaders
};

bool parseClassLine(std::string_view line, ClassLine& parsed) {
  if (line.empty() || line[0] == '#' || line[0] == '@') return false;
  const std::vector<std::string_view> words = wordsOf(line);
  if (words.size() < 3 || words[1] != "id:") return false;
  parsed = ClassLine{words[0], words[2], {}, {}};
  std::string_view field;
  for (size_t i = 3; i < words.size(); ++i) {
    // A word ending in a colon starts a field, and the words after it belong to that field, so
    // only words following super: or interfaces: count as references.
    if (words[i].back() == ':') {
      field = words[i];
      if (field == "source:") {
        // The rest of the line, spaces and all.
        const size_t at = line.find(" source: ");
        // Nine is the length of " source: ", so the source starts right after it and may hold
        // spaces.
        parsed.source = at == std::string_view::npos ? std::string_view() : line.substr(at + 9);
        break;
      }
    } else if (field == "super:" || field == "interfaces:") {
      parsed.references.push_back(words[i]);
    }
  }
  return true;
}

// Whether a class's source, a path or a file: URL, names the executable.
bool namesExecutable(std::string_view source, const std::string& executable) {
  if (source == executable) return true;
  if (source.rfind("file:", 0) != 0) return false;
  std::string path;
  // This loop decodes %XX escapes, so "file:/a%20b" gives "/a b"; a % without two hex digits after
  // it is kept as it stands.
  for (size_t i = 5; i < source.size(); ++i) {
    const int high = i + 2 < source.size() ? hexValue(source[i + 1]) : -1;
    const int low = high >= 0 ? hexValue(source[i + 2]) : -1;
    if (source[i] == '%' && low >= 0) {
      path.push_back(char(high << 4 | low));
      i += 2;
    } else {
      path.push_back(source[i]);
    }
  }
  return path == executable || (path.rfind("//", 0) == 0 && path.substr(2) == executable);
}

}  // namespace

std::string classListForDump(const std::string& list, const std::string& executable, size_t& dropped) {
  std::vector<std::string_view> lines;
  // A trailing newline adds no empty last line, and a last line without one is still kept.
  for (size_t start = 0; start < list.size();) {
    const size_t end = std::min(list.find('\n', start), list.size());
    lines.emplace_back(list.data() + start, end - start);
    start = end + 1;
  }
  std::set<std::string_view> droppedIds, droppedNames, keptNames;
  std::vector<bool> kept(lines.size(), true);
  dropped = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    ClassLine line;
    if (!parseClassLine(lines[i], line)) continue;
    bool drop = !line.source.empty() && !namesExecutable(line.source, executable);
    // Only ids dropped on an earlier line count, so a subclass is dropped along with its supertype
    // only when the supertype comes first in the list.
    for (const std::string_view& id : line.references) drop = drop || droppedIds.count(id) > 0;
    if (drop) {
      kept[i] = false;
      ++dropped;
      droppedIds.insert(line.id);
      droppedNames.insert(line.name);
    } else {
      keptNames.insert(line.name);
    }
  }
  std::string result;
  for (size_t i = 0; i < lines.size(); ++i) {
    // "@lambda-proxy CALLER ...": the caller must still be there.
    const std::vector<std::string_view> words = lines[i].rfind("@lambda-proxy ", 0) == 0
                                                    ? wordsOf(lines[i])
                                                    : std::vector<std::string_view>();
    // A name that was both dropped and kept, as when two loaders defined it, keeps its proxies.
    if (words.size() > 1 && droppedNames.count(words[1]) > 0 && keptNames.count(words[1]) == 0) kept[i] = false;
    if (!kept[i]) continue;
    result.append(lines[i]);
    // A newline follows a line only where the input had one.
    if (lines[i].data() + lines[i].size() < list.data() + list.size()) result.push_back('\n');
  }
  return result;
}

}  // namespace qov
