// What one run of qov-pack is asked to do, as read from its command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qov {

struct CPackOptions {
  enum class Action { Pack, List, Help, Version };
  Action action = Action::Pack;

  std::string mainJar;
  std::string mainClass;
  std::vector<std::string> libraries;
  std::string minJre;
  std::string minJava;
  std::vector<std::string> jvmOptions;
  std::vector<std::string> properties;
  std::vector<std::string> classPaths;
  std::string jvmDll;
  std::string runtimeDir;  // a runtime shipped beside the package, relative to it
  std::string bundledRuntime;  // a runtime image (jlink's output) that the package carries in its archive
  std::string jreOrder;
  std::string target;
  std::string launcher;  // empty: the launcher built for the target beside this tool
  std::string output;
  bool deflateJars = false;        // jars are stored unless --deflate-jars
  bool manifestClassPath = true;   // follow the jars' Class-Path attributes
  bool flat = false;               // the jars' entries at the top of the archive, not the jars
  bool classDataCache = false;     // the launcher keeps a class-data archive in the user's cache
  // Windows targets only: the icon file, the version texts (KEY=VALUE), and
  // the windowed launcher instead of the console one.
  std::string icon;
  std::vector<std::string> versionInfo;
  bool windowed = false;
  // Windows targets only: the manifest's execution level (empty: asInvoker)
  // and UTF-8 as the process code page.
  std::string executionLevel;
  bool utf8CodePage = false;
  std::string splash;  // the image shown while the application starts
  std::string listPath;  // the package to list
};

// The targets a package can be made for, as given to --target.
extern const char* const kPackTargets[3];

// Throws CUsageError for unknown or incomplete options.
CPackOptions parseCommandLine(int argc, const char* const* argv);

// The --version-info texts as (key, text) pairs.
std::vector<std::pair<std::string, std::string>> versionTexts(const CPackOptions& options);

// The text of --help.
const char* packUsage();

}  // namespace qov
