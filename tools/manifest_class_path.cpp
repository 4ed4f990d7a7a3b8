#include "tools/manifest_class_path.h"

#include <algorithm>
#include <cctype>

namespace qov {
namespace {

// A scheme is a letter, then letters, digits, '+', '-' or '.', then ':'.
bool startsWithScheme(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  return std::all_of(url.begin() + 1, url.begin() + long(colon), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the %XX escapes of one path segment; false for a broken escape
// or a zero byte, which no file name holds.
bool decodeSegment(const std::string& segment, std::string& decoded) {
  decoded.clear();
  for (size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '%') {
      decoded += segment[i];
      continue;
    }
    const int high = i + 2 < segment.size() ? hexDigit(segment[i + 1]) : -1;
    const int low = high < 0 ? -1 : hexDigit(segment[i + 2]);
    if (low < 0 || (high | low) == 0) return false;
    decoded += char(high * 16 + low);
    i += 2;
  }
  return true;
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Resolves url as a relative reference against folder, an absolute path:
// "." and ".." segments go as URL resolution removes them, before the
// escapes of the other segments are decoded.
CClassPathUrl resolve(const std::string& url, const std::string& folder) {
  CClassPathUrl result{url, {}, {}};
  const std::string path = url.substr(0, url.find('#'));  // a fragment names no part of a file
  if (startsWithScheme(path)) {
    result.problem = "it is not a relative URL";
    return result;
  }
  if (path.compare(0, 2, "//") == 0) {
    result.problem = "it names another host";
    return result;
  }
  const std::vector<std::string> relative = split(path);
  const std::string& last = relative.back();
  if (last.empty() || last == "." || last == "..") {
    result.problem = "it names a folder, and only jars are packaged";
    return result;
  }
  std::vector<std::string> segments;
  if (path[0] != '/') segments = split(folder);
  std::string decoded;
  for (const std::string& segment : relative) {
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      if (!decodeSegment(segment, decoded)) {
        result.problem = "it holds a broken %-escape or an escaped zero byte";
        return result;
      }
      segments.push_back(decoded);
    }
  }
  for (const std::string& segment : segments) {
    if (!segment.empty()) result.path += "/" + segment;
  }
  return result;
}

}  // namespace

std::vector<CClassPathUrl> resolveClassPath(const std::string& value, const std::string& folder) {
  // White space as java.util.StringTokenizer takes it.
  static const char kSeparators[] = " \t\n\r\f";
  std::vector<CClassPathUrl> urls;
  for (size_t start = value.find_first_not_of(kSeparators); start != std::string::npos;) {
    const size_t end = value.find_first_of(kSeparators, start);
    urls.push_back(resolve(value.substr(start, end - start), folder));
    start = value.find_first_not_of(kSeparators, end);
  }
  return urls;
}

}  // namespace qov
