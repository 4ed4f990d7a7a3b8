#include "tools/packager.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "archive/entry_index.h"
#include "archive/zip_format.h"
#include "platform/process.h"
#include "tools/application_manifest.h"
#include "tools/configuration_text.h"
#include "tools/flat_layout.h"
#include "tools/image_format.h"
#include "tools/jar_manifest.h"
#include "tools/output_file.h"
#include "tools/pack_error.h"
#include "tools/pe_image.h"
#include "tools/package_jars.h"
#include "tools/resource_writer.h"
#include "tools/runtime_image.h"
#include "tools/shared_entries.h"
#include "tools/support_classes.h"
#include "tools/zip_writer.h"

namespace qov {

namespace fs = std::filesystem;

namespace {

// True when the jar has an entry of name.
bool holds(const CZipReader& jar, const std::string& name) {
  for (int32_t i = 0; i < jar.entryCount(); ++i) {
    const CSpan<char> entry = jar.entryName(i);
    if (compareNames(entry.data(), entry.length(), name.data(), int32_t(name.size())) == 0) return true;
  }
  return false;
}

// The main class as the configuration names it: given, or the Main-Class
// of the main jar's manifest, which may also be written with '/'.
std::string mainClassOf(const CPackOptions& options, const CPackageInput& mainJar) {
  if (!options.mainClass.empty()) return options.mainClass;
  std::string name = CJarManifest::read(mainJar.directory, mainJar.path).value("Main-Class");
  const size_t first = name.find_first_not_of(" \t");
  name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") + 1 - first);
  if (name.empty()) throw CUsageError("--main-class is required: the manifest of " + mainJar.path + " names no Main-Class");
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

bool isTarget(const std::string& target, const char* prefix) { return target.rfind(prefix, 0) == 0; }

// The entry of the --splash image: in the package's own folder, beside the
// support classes, so that it hides no resource of the application's jars
// (the launcher searches the package's own entries first).
std::string splashEntryName(const CPackageInput& image) {
  const char* format = imageFormat(image.bytes.data(), image.bytes.size());
  if (!format) throw CPackError(image.path + " is not a PNG, GIF or JPEG image");
  return std::string("com/morvelan/qov/splash.") + format;
}

}  // namespace

std::vector<std::string> defaultLaunchers(const std::string& target, bool windowed) {
  const std::string file = !isTarget(target, "windows") ? "qov" : windowed ? "qovw.exe" : "qov.exe";
  const fs::path tools = fs::path(platform::executablePath()).parent_path();
  // Installed: PREFIX/bin/qov-pack beside PREFIX/share/qov/launchers/<target>/.
  // Built: build/<preset>/tools/qov-pack beside build/<target>/launcher/.
  return {(tools.parent_path() / "share" / "qov" / "launchers" / target / file).string(),
          (tools.parent_path().parent_path() / target / "launcher" / file).string()};
}

void writePackage(const CPackOptions& options, const std::function<void(const std::string&)>& warn) {
  const auto runtime = options.bundledRuntime.empty()
                           ? nullptr
                           : std::make_unique<CRuntimeImage>(options.bundledRuntime, options.target);
  const std::vector<CIconImage> icon = options.icon.empty() ? std::vector<CIconImage>() : readIconFile(options.icon);
  const auto splash = options.splash.empty() ? nullptr : openInput(options.splash);
  const std::string splashEntry = splash ? splashEntryName(*splash) : std::string();

  std::string launcherPath = options.launcher;
  if (launcherPath.empty()) {
    const std::vector<std::string> candidates = defaultLaunchers(options.target, options.windowed);
    const auto found =
        std::find_if(candidates.begin(), candidates.end(), [](const std::string& c) { return fs::exists(c); });
    if (found == candidates.end()) {
      throw CPackError("no launcher for " + options.target + " at " + candidates[0] + " or " + candidates[1] +
                       " (install or build it, or give --launcher)");
    }
    launcherPath = *found;
  }
  const auto launcher = openInput(launcherPath);
  const CPackageJars jars(options, warn);
  const CPackageInput& mainJar = jars.mainJar();
  CPackOptions resolved = options;
  resolved.mainClass = mainClassOf(options, mainJar);
  // A flat package names the main jar's SplashScreen-Image in its
  // configuration, so the launcher reads no manifest at start.
  const std::string splashKey = splash || !options.flat
                                    ? splashEntry
                                    : CJarManifest::read(mainJar.directory, mainJar.path).value("SplashScreen-Image");
  const std::string configuration = configurationText(resolved, splashKey, runtime ? runtime->digest() : "");
  // The launcher tries the bundled runtime first only when no order is configured.
  if (runtime && !options.jreOrder.empty() && options.jreOrder.find('b') == std::string::npos) {
    warn("--jre-order " + options.jreOrder + " has no b: the bundled runtime is never used");
  }

  // Overwriting an input would destroy it before it was read.
  std::error_code ignored;
  const auto isOutput = [&](const CPackageInput& input) { return fs::equivalent(input.path, options.output, ignored); };
  const bool overwritesInput = isOutput(*launcher) || isOutput(mainJar) || (splash && isOutput(*splash)) ||
                               (!options.icon.empty() && fs::equivalent(options.icon, options.output, ignored)) ||
                               std::any_of(jars.libraries().begin(), jars.libraries().end(),
                                           [&](const auto& l) { return isOutput(*l); }) ||
                               (runtime && std::any_of(runtime->files().begin(), runtime->files().end(),
                                                       [&](const CRuntimeImage::File& f) {
                                                         return fs::equivalent(f.source, options.output, ignored);
                                                       }));
  if (overwritesInput) throw CPackError("the output " + options.output + " is also an input");

  // The main class may still come from the configured class path.
  std::string mainClassEntry = resolved.mainClass;
  std::replace(mainClassEntry.begin(), mainClassEntry.end(), '.', '/');
  mainClassEntry += ".class";
  const bool hasMainClass = holds(mainJar.directory, mainClassEntry) ||
                            std::any_of(jars.libraries().begin(), jars.libraries().end(),
                                        [&](const auto& l) { return holds(l->directory, mainClassEntry); });
  if (!hasMainClass) {
    warn("neither " + mainJar.path + " nor a library holds " + mainClassEntry +
         "; the main class must come from the class path");
  }

  std::vector<CPackagedJar> packaged{{mainJar.fileName, &mainJar.directory}};
  for (const auto& library : jars.libraries()) packaged.push_back({"libs/" + library->fileName, &library->directory});
  const CPackageLayout layout = options.flat ? CPackageLayout::Flat : CPackageLayout::NestedJars;
  warnAboutSharedEntries(packaged, layout, warn);

  // The launcher image as built, or for Windows with the manifest, icon and
  // version details added. A signature of the image would not cover what is
  // written behind it and would hide the archive: it goes, and the package
  // is signed instead.
  std::vector<uint8_t> image(launcher->bytes.data(), launcher->bytes.data() + launcher->bytes.size());
  if (isTarget(options.target, "windows")) {
    CPeImage pe(image.data(), image.size(), launcherPath);
    if (pe.removeSignature()) {
      warn(launcherPath + " is signed; its signature is removed: sign the package after packaging");
      image = pe.bytes();
    }
    const std::string level = options.executionLevel.empty() ? kExecutionLevels[0] : options.executionLevel;
    const std::string manifest = applicationManifest(level, options.windowed, options.utf8CodePage);
    image = addResources(image.data(), image.size(), launcherPath, icon, versionTexts(options), manifest);
  }

  COutputFile out(options.output);
  out.write(image.data(), image.size());
  CZipWriter zip(out);
  // Images are compressed already.
  const auto addSplash = [&] {
    if (splash) zip.add(splashEntry, splash->bytes.data(), splash->bytes.size(), zip::kMethodStored);
  };
  if (layout == CPackageLayout::Flat) {
    // The runtime's own loader serves everything: no support classes.
    std::vector<std::string> ownEntries = runtime ? runtime->entryNames() : std::vector<std::string>();
    ownEntries.push_back(splashEntry);
    writeFlatEntries(zip, packaged, ownEntries, warn);
    addSplash();
  } else {
    // Jars are compressed already: deflating them again saves little and
    // costs a whole inflate at every start.
    const uint16_t jarMethod = options.deflateJars ? zip::kMethodDeflated : zip::kMethodStored;
    zip.add(packaged[0].entryName, mainJar.bytes.data(), mainJar.bytes.size(), jarMethod);
    for (const CSupportClass& c : supportClasses()) zip.add(c.entryName, c.data, c.size, zip::kMethodDeflated);
    addSplash();
    for (size_t i = 0; i < jars.libraries().size(); ++i) {
      const CPackageInput& library = *jars.libraries()[i];
      zip.add(packaged[i + 1].entryName, library.bytes.data(), library.bytes.size(), jarMethod);
    }
  }
  if (runtime) runtime->write(zip);
  zip.finish(configuration);
  out.commit();
}

}  // namespace qov
