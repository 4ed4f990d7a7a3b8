#include "launcher/splash_screen.h"

#include <jni.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "archive/archive_manager.h"
#include "archive/jar_manifest.h"
#include "base/trace.h"
#include "config/config_path.h"
#include "jvm/vm_options.h"
#include "platform/directory.h"
#include "platform/dynamic_library.h"
#include "platform/file.h"
#include "platform/java_runtime.h"
#include "platform/path.h"

namespace qov {
namespace {

constexpr char kSplashOption[] = "-splash:";
constexpr char kHeadlessOption[] = "-Djava.awt.headless=";

// The library's entry points: plain C functions, internal to the runtime
// and promised by no interface, so each one is looked up and may be missing.
struct CSplashLibrary {
  void (*init)() = nullptr;
  int (*loadMemory)(void* data, int size) = nullptr;  // nonzero when the image shows
  void (*setFileJarName)(const char* file, const char* jar) = nullptr;
  // For a scaled display; without them an image shows at its own size.
  int (*scaledNameLength)(const char* file) = nullptr;
  jboolean (*scaledName)(const char* jar, const char* file, float* factor, char* name, size_t length) = nullptr;
  void (*setScaleFactor)(float factor) = nullptr;
};

// The image to show: a file, or an entry of the package by its path there
// ("app.jar!images/splash.png" inside a packaged jar).
struct CSplashImage {
  std::string name;
  bool inPackage = false;
  const char* source = "";
};

// In the folder above the one that holds the runtime's library: lib/ above
// lib/server/, bin\ above bin\server\. Empty when the path has no such folder.
CTextBuffer splashScreenLibrary(const CTextBuffer& runtimeLibrary) {
  int32_t end = runtimeLibrary.length();
  for (int separators = 0; end > 0; --end) {
    const char c = runtimeLibrary[end - 1];
    if ((c == '/' || c == platform::kDirectorySeparator) && ++separators == 2) break;
  }
  return end > 0 ? concat(runtimeLibrary.left(end), platform::kSplashScreenLibraryName) : CTextBuffer();
}

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
  platform::CReadOnlyFile file;
  if (!file.open(path)) return false;
  const int64_t size = file.size();
  if (size <= 0 || size > INT32_MAX) return false;
  bytes.resize(size_t(size));
  return file.readAt(0, bytes.data(), bytes.size()) == size;
}

bool readEntry(CArchiveManager& package, const std::string& name, std::vector<uint8_t>& bytes) {
  CArchiveManager::Location where;
  if (!package.locate(CSpan<char>(name.data(), int32_t(name.size())), CArchiveManager::Match::Exact, where)) {
    return false;
  }
  std::string failure;
  if (package.size(where) > 0 && package.readWhole(where, bytes, failure)) return true;
  trace(1, "splash screen: %s cannot be read: %s", name.c_str(), failure.empty() ? "empty" : failure.c_str());
  return false;
}

// The SplashScreen-Image of the manifest of the jar that holds the main
// class, as java -jar reads it from its jar, by its path in the package.
std::string manifestImage(const CLaunchSettings& settings, CArchiveManager& package) {
  const CTextBuffer mainClass = internalClassName(settings.mainClass.c_str());
  CArchiveManager::Location found;
  CArchiveManager::Location manifest;
  if (mainClass.empty() || !package.locate(concat(mainClass, ".class"), CArchiveManager::Match::Exact, found) ||
      !package.locateManifest(found.archive, manifest) || package.size(manifest) > kMaxManifestSize) {
    return std::string();
  }
  std::vector<uint8_t> bytes;
  std::string failure;
  if (!package.readWhole(manifest, bytes, failure)) {
    trace(1, "splash screen: the main jar's manifest cannot be read: %s", failure.c_str());
    return std::string();
  }
  const auto image = mainAttribute(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                   "SplashScreen-Image");
  if (!image || image->empty()) return std::string();
  // The manifest's path ends in its name; what goes before names its jar.
  const CTextBuffer manifestPath = package.pathOf(manifest);
  return std::string(manifestPath.data(), size_t(manifestPath.length()) - (sizeof kManifestName - 1)) + *image;
}

// The image the configuration asks for; false, traced, when it names none.
// package is opened for a packaged image and must outlive its reading.
bool findImage(const CLaunchSettings& settings, const char* option, CArchiveManager& package, CSplashImage& image) {
  if (option) {
    image.name = resolveConfigPath(option, settings.applicationHome, settings.startDirectory);
    image.source = "the option -splash:";
  } else {
    image.inPackage = true;
    image.name = settings.splashImage;
    image.source = "the splash key";
    // A flat package's splash key already names its manifest's image.
    const bool readManifest = image.name.empty() && !settings.flat;
    // The launch reports a package that cannot be opened.
    std::string failure;
    if ((readManifest || !image.name.empty()) &&
        !package.open(settings.executable.c_str(), CZipReader::Scope::Entries, failure)) {
      return false;
    }
    if (readManifest) {
      image.name = manifestImage(settings, package);
      image.source = "the main jar's manifest";
    }
  }
  if (image.name.empty()) {
    trace(1, "splash screen: none configured");
    return false;
  }
  trace(1, "splash screen %s from %s", image.name.c_str(), image.source);
  return true;
}

// Loads the library at path with the entry points it needs; false, traced,
// when it cannot be had. It stays loaded, where the runtime looks for it: the
// application's SplashScreen works on the window it opens, and its first
// window closes that through SplashClose, looked up in the whole process.
// It links against the runtime's library, which is found as it is loaded
// already (java loads it first too).
bool loadSplashLibrary(const CTextBuffer& path, CSplashLibrary& splash) {
  const platform::LibraryHandle handle = platform::loadGlobalLibrary(path.c_str());
  if (!handle) {
    trace(1, "splash screen: none, %s cannot be loaded", path.c_str());
    return false;
  }
  const char* missing = nullptr;
  const auto lookUp = [&](auto& entry, const char* name, bool needed) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(platform::findSymbol(handle, name));
    if (!entry && needed && !missing) missing = name;
  };
  lookUp(splash.init, "SplashInit", true);
  lookUp(splash.loadMemory, "SplashLoadMemory", true);
  lookUp(splash.setFileJarName, "SplashSetFileJarName", true);
  lookUp(splash.scaledNameLength, "SplashGetScaledImgNameMaxPstfixLen", false);
  lookUp(splash.scaledName, "SplashGetScaledImageName", false);
  lookUp(splash.setScaleFactor, "SplashSetScaleFactor", false);
  if (missing) {
    trace(1, "splash screen: none, %s has no %s", path.c_str(), missing);
    return false;
  }
  return true;
}

// The file drawn for the display's scale that the library names beside the
// given one (NAME@2x.png for twice the size), when there is one. Only files
// have them: the library looks for the scaled name as a file.
bool readScaledFile(const CSplashLibrary& splash, const std::string& file, std::vector<uint8_t>& bytes, float& factor) {
  if (!splash.scaledNameLength || !splash.scaledName || !splash.setScaleFactor) return false;
  const int length = splash.scaledNameLength(file.c_str());
  if (length <= 0) return false;
  std::vector<char> name(size_t(length) + 1, '\0');  // terminated whatever the library writes
  return splash.scaledName(nullptr, file.c_str(), &factor, name.data(), size_t(length)) &&
         readFile(name.data(), bytes);
}

// The image's name as SplashScreen.getImageURL() gives it to the
// application: jar:file:EXECUTABLE!/NAME, a "/" after each jar's "!" as in
// the package's own URLs.
std::string urlName(const std::string& path) {
  std::string name;
  for (const char c : path) {
    name += c;
    if (c == '!') name += '/';
  }
  return name;
}

}  // namespace

void showSplashScreen(const CLaunchSettings& settings, CJvmHost& host, const CTextBuffer& runtimeLibrary) {
  const char* given = lastValueOf(host.options(), kSplashOption);
  const bool optionGiven = given != nullptr;
  const CTextBuffer option(given);
  host.removeOptions(kSplashOption);
  const char* headless = lastValueOf(host.options(), kHeadlessOption);
  if (headless && std::strcmp(headless, "true") == 0) {
    trace(1, "splash screen: none, the application runs headless");
    return;
  }
  const CTextBuffer library = splashScreenLibrary(runtimeLibrary);
  if (!platform::fileExists(library.c_str())) {
    trace(1, "splash screen: none, the runtime has no %s", library.c_str());
    return;
  }

  // A reader of its own, for the jars at the top of the package: the
  // launch's must not open them before the runtime's version is known, or a
  // multi-release jar would serve no versions.
  CArchiveManager package(1);
  CSplashImage image;
  if (!findImage(settings, optionGiven ? option.c_str() : nullptr, package, image)) return;
  std::vector<uint8_t> bytes;
  if (!(image.inPackage ? readEntry(package, image.name, bytes) : readFile(image.name.c_str(), bytes))) {
    trace(1, "splash screen: none, %s cannot be read", image.name.c_str());
    return;
  }
  CSplashLibrary splash;
  if (!loadSplashLibrary(library, splash)) return;
  splash.init();
  float factor = 1;
  std::vector<uint8_t> scaled;
  if (!image.inPackage && readScaledFile(splash, image.name, scaled, factor)) {
    bytes.swap(scaled);
    splash.setScaleFactor(factor);
    trace(1, "splash screen: the file for scale %.2f", double(factor));
  }
  if (!splash.loadMemory(bytes.data(), int(bytes.size()))) {
    trace(1, "splash screen: none, the library cannot show %s", image.name.c_str());
    return;
  }
  if (image.inPackage) {
    splash.setFileJarName(urlName(image.name).c_str(), settings.executable.c_str());
  } else {
    splash.setFileJarName(image.name.c_str(), nullptr);
  }
  trace(1, "splash screen %s shown", image.name.c_str());
}

}  // namespace qov
