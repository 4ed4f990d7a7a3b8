#include "tools/configuration_text.h"

#include <algorithm>
#include <cctype>

#include "archive/zip_format.h"
#include "tools/pack_error.h"

namespace qov {
namespace {

// A line break would end the value early and start a line of its own; other
// control bytes could form the end record's signature, at which the
// launcher would cut the text.
void checkValue(const char* option, const std::string& value) {
  for (const char c : value) {
    if (c == '\r' || c == '\n') throw CPackError(std::string("the value of ") + option + " contains a line break");
    if (std::iscntrl(static_cast<unsigned char>(c)) && c != '\t') {
      throw CPackError(std::string("the value of ") + option + " contains a control character");
    }
  }
}

// The launcher reads the version as a major number, optionally a point and a
// minor number (0 when absent), and ignores what follows; without a major
// number its comparison means nothing.
void checkVersion(const char* option, const std::string& value) {
  if (value.empty()) return;
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) ++i;
    return i > start;
  };
  if (!(digits() && (i == value.size() || (value[i++] == '.' && digits())))) {
    throw CPackError(std::string(option) + " needs a version of the form MAJOR[.MINOR], such as 17 or 1.6, not '" +
                     value + "'");
  }
}

// The library of a runtime shipped in directory, relative to the package,
// where the target's runtimes keep it (as a jlink image lays them out).
std::string runtimeBesideLibrary(const std::string& directory, const std::string& target) {
  const bool windows = target.rfind("windows", 0) == 0;
  const bool absolute = !directory.empty() && (directory[0] == '/' || directory[0] == '\\' ||
                                               (directory.size() > 1 && directory[1] == ':'));
  if (absolute) {
    throw CPackError("--runtime-dir needs a directory relative to the executable's folder, not '" + directory + "'");
  }
  std::string library = directory;
  if (windows) std::replace(library.begin(), library.end(), '/', '\\');
  const char separator = windows ? '\\' : '/';
  while (!library.empty() && library.back() == separator) library.pop_back();
  return library + separator + (windows ? "bin\\server\\jvm.dll" : "lib/server/libjvm.so");
}

void addLine(std::string& text, const char* key, const char* option, const std::string& value) {
  if (value.empty()) return;
  checkValue(option, value);
  text.append(key).append(" ").append(value).append("\r\n");
}

}  // namespace

std::string configurationText(const CPackOptions& options, const std::string& splashEntry,
                              const std::string& runtimeDigest) {
  checkVersion("--minjre", options.minJre);
  checkVersion("--min-java", options.minJava);
  std::string text;
  addLine(text, "mainclass", "--main-class", options.mainClass);
  addLine(text, "minjre", "--minjre", options.minJre);
  addLine(text, "minjava", "--min-java", options.minJava);
  for (const std::string& v : options.jvmOptions) addLine(text, "option", "--option", v);
  for (const std::string& v : options.properties) addLine(text, "property", "--property", v);
  for (const std::string& v : options.classPaths) addLine(text, "classpath", "--classpath", v);
  addLine(text, "jvmdll", "--jvmdll", options.jvmDll);
  if (!options.runtimeDir.empty()) {
    addLine(text, "jvmdll", "--runtime-dir", runtimeBesideLibrary(options.runtimeDir, options.target));
  }
  addLine(text, "bundledruntime", "--bundle-runtime", runtimeDigest);
  addLine(text, "jre_order", "--jre-order", options.jreOrder);
  addLine(text, "splash", "--splash", splashEntry);
  if (options.flat) addLine(text, "layout", "--flat", "flat");
  addLine(text, "classdatacache", "--class-data-cache", options.classDataCache ? "on" : "");
  if (text.size() > size_t(zip::kMaxConfigurationSize)) {
    throw CPackError("the configuration takes " + std::to_string(text.size()) + " bytes; the launcher reads at most " +
                     std::to_string(zip::kMaxConfigurationSize));
  }
  return text;
}

}  // namespace qov
