// The settings a package launches with, read once: the configuration text
// its archive carries as comment (the embedded configuration), overridden
// key by key by a side file beside the executable. One "key value" line a
// setting; setting_keys.txt names the keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qov {

// The longest embedded configuration the launcher reads; a longer comment
// counts as none.
constexpr size_t kMaxEmbeddedConfigurationSize = 2048;

// A library jar served from a file of its own: "unpacklib DIGEST ENTRY",
// the SHA-256 of its bytes and its entry in the package.
struct UnpackedLibrary {
  std::string digest;
  std::string entry;
};

struct CLaunchSettings {
  // The executable's full path, its folder and the current directory at
  // start, each folder ending with the separator.
  std::string executable;
  std::string applicationHome;
  std::string startDirectory;

  // "mainclass", from the embedded configuration only.
  std::string mainClass;
  // "minjre" and "minjava" as written: the least VM and Java versions.
  std::string minimumJre;
  std::string minimumJava;
  // Every "option" and every "property", side file first, after %NAME%
  // expansion.
  std::vector<std::string> options;
  std::vector<std::string> properties;
  // The executable, then every "classpath" entry (side file first), then the
  // elements of CLASSPATH and CLASS_PATH as they stand, joined by the
  // class-path separator; no element is empty. The executable or an entry
  // whose path holds that separator cannot be named in it and is left out;
  // a class path left with nothing names the null device.
  std::string classPath;
  // False when the class path cannot name the executable: its path holds
  // the class-path separator.
  bool executableOnClassPath = false;
  // "jvmdll" after %NAME% expansion, resolved like every configured path;
  // empty when the value is empty or absent.
  std::string runtimeLibrary;
  // "bundledruntime": the digest of the runtime the package carries.
  std::string bundledRuntimeDigest;
  // "jre_order": the letters of the runtime search.
  std::string runtimeOrder;
  // "splash": the package's entry of the splash image.
  std::string splashImage;
  // "layout flat" in the embedded configuration: the package holds its
  // jars' entries at the top of its archive, for the runtime's own class
  // loader. The side file cannot change what the archive holds.
  bool flat = false;
  // "jarorder given" in the embedded configuration: the package's jars are
  // searched in the order the archive stores them, the order the packager
  // was given them, rather than by name.
  bool jarsInGivenOrder = false;
  // "classdatacache on", which a side file may switch off.
  bool classDataCache = false;
  // Every "unpacklib" of the embedded configuration, in order: like the
  // layout, what the archive holds.
  std::vector<UnpackedLibrary> unpackedLibraries;

  // For standard error: a side file refused, and why. The embedded
  // configuration then runs alone.
  std::vector<std::string> warnings;
};

// Reads the settings of the executable at path (empty when unknown: then
// there is no side file), whose archive's comment is embedded. Where each
// value came from, side file or embedded configuration, or that a key is not
// set, goes to the trace.
//
// A line sets the key its text begins with, after spaces and in any ASCII
// case; the value follows, spaces before it passed over. Of a key set more
// than once the first line counts, the side file's before the embedded
// ones, but "option", "property", "classpath" and "unpacklib" collect every
// line. Each text ends at its first zero byte.
CLaunchSettings readLaunchSettings(const std::string& executable, std::string_view embedded);

}  // namespace qov
