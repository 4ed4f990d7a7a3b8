#include "tools/packager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

#include "archive/zip_format.h"
#include "archive/zip_reader.h"
#include "platform/file.h"
#include "platform/process.h"
#include "tools/configuration_text.h"
#include "tools/output_file.h"
#include "tools/pack_error.h"
#include "tools/resource_writer.h"
#include "tools/support_classes.h"
#include "tools/zip_writer.h"

namespace qov {

namespace fs = std::filesystem;

namespace {

// An input file, mapped whole for as long as the package is being written.
struct Input {
  std::string path;
  std::string fileName;
  platform::CFileMapping bytes;
  CZipReader directory;
};

std::unique_ptr<Input> openInput(const std::string& path) {
  auto input = std::make_unique<Input>();
  input->path = path;
  input->fileName = fs::path(path).filename().string();
  if (!input->bytes.open(path.c_str())) throw CPackError("cannot read " + path);
  return input;
}

// The launcher opens nested archives by their names, which must end in ".jar".
std::unique_ptr<Input> openJar(const std::string& path) {
  auto jar = openInput(path);
  const std::string& name = jar->fileName;
  const bool jarName = name.size() > 4 && std::equal(name.end() - 4, name.end(), ".jar", [](char a, char b) {
                         return std::tolower(static_cast<unsigned char>(a)) == b;
                       });
  if (!jarName) throw CPackError(path + ": the file name of a jar must end in .jar");
  try {
    jar->directory.openMemory(jar->bytes.data(), jar->bytes.size());
  } catch (const CZipError& error) {
    throw CPackError(path + " is not a ZIP archive: " + error.what());
  }
  return jar;
}

// True when the jar has an entry of name (stored with slashes; the reader
// reports them as backslashes).
bool holds(const CZipReader& jar, const std::string& name) {
  const auto sameByte = [](char stored, char wanted) { return stored == (wanted == '/' ? '\\' : wanted); };
  for (int32_t i = 0; i < jar.entryCount(); ++i) {
    const CSpan<char> entry = jar.entryName(i);
    if (std::equal(entry.begin(), entry.end(), name.begin(), name.end(), sameByte)) return true;
  }
  return false;
}

bool isTarget(const std::string& target, const char* prefix) { return target.rfind(prefix, 0) == 0; }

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
  const std::string configuration = configurationText(options);

  const std::vector<CIconImage> icon = options.icon.empty() ? std::vector<CIconImage>() : readIconFile(options.icon);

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
  const auto mainJar = openJar(options.mainJar);
  std::vector<std::unique_ptr<Input>> libraries;
  for (const std::string& path : options.libraries) {
    auto library = openJar(path);
    for (const auto& other : libraries) {
      if (other->fileName == library->fileName) {
        throw CPackError("two libraries are named " + library->fileName + ": " + other->path + " and " + path);
      }
    }
    libraries.push_back(std::move(library));
  }

  // Overwriting an input would destroy it before it was read.
  std::error_code ignored;
  const auto isOutput = [&](const Input& input) { return fs::equivalent(input.path, options.output, ignored); };
  const bool overwritesInput = isOutput(*launcher) || isOutput(*mainJar) ||
                               (!options.icon.empty() && fs::equivalent(options.icon, options.output, ignored)) ||
                               std::any_of(libraries.begin(), libraries.end(), [&](const auto& l) { return isOutput(*l); });
  if (overwritesInput) throw CPackError("the output " + options.output + " is also an input");

  // The main class may still come from the configured class path.
  std::string mainClassEntry = options.mainClass;
  std::replace(mainClassEntry.begin(), mainClassEntry.end(), '.', '/');
  mainClassEntry += ".class";
  const bool hasMainClass = holds(mainJar->directory, mainClassEntry) ||
                            std::any_of(libraries.begin(), libraries.end(),
                                        [&](const auto& l) { return holds(l->directory, mainClassEntry); });
  if (!hasMainClass) {
    warn("neither " + options.mainJar + " nor a library holds " + mainClassEntry +
         "; the main class must come from the class path");
  }

  // The launcher image as built, or with the icon and version details added.
  const auto texts = versionTexts(options);
  std::vector<uint8_t> withResources;
  if (!icon.empty() || !texts.empty()) {
    withResources = addResources(launcher->bytes.data(), launcher->bytes.size(), launcherPath, icon, texts);
  }
  const bool added = !withResources.empty();

  COutputFile out(options.output);
  out.write(added ? withResources.data() : launcher->bytes.data(),
            added ? withResources.size() : launcher->bytes.size());
  CZipWriter zip(out);
  const uint16_t jarMethod = options.storeJars ? zip::kMethodStored : zip::kMethodDeflated;
  zip.add(mainJar->fileName, mainJar->bytes.data(), mainJar->bytes.size(), jarMethod);
  for (const CSupportClass& c : kSupportClasses) zip.add(c.entryName, c.data, c.size, zip::kMethodDeflated);
  for (const auto& library : libraries) {
    zip.add("libs/" + library->fileName, library->bytes.data(), library->bytes.size(), jarMethod);
  }
  zip.finish(configuration);
  out.commit();
}

}  // namespace qov
