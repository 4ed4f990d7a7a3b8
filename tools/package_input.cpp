/*
 * Opens the files that go into a package. openInput maps a file whole and records its path and
 * file name. openJar adds a check of the name and opens the mapped bytes as a ZIP directory.
 */
#include "tools/package_input.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/pack_error.h"

namespace qov {

std::unique_ptr<CPackageInput> openInput(const std::string& path) {
  auto input = std::make_unique<CPackageInput>();
  input->path = path;
  input->fileName = std::filesystem::path(path).filename().string();
  if (!input->bytes.open(path.c_str())) throw CPackError("cannot read " + path);
  return input;
}

// The launcher opens nested archives by their names, which must end in ".jar".
std::unique_ptr<CPackageInput> openJar(const std::string& path) {
  auto jar = openInput(path);
  const std::string& name = jar->fileName;
  // Case-insensitive, with at least one character before the suffix: "App.JAR" passes, ".jar"
  // alone does not.
  const bool jarName = name.size() > 4 && std::equal(name.end() - 4, name.end(), ".jar", [](char a, char b) {
                         return std::tolower(static_cast<unsigned char>(a)) == b;
                       });
  if (!jarName) throw CPackError(path + ": the file name of a jar must end in .jar");
  try {
    jar->directory.openMemory(jar->bytes.data(), jar->bytes.size());
  } catch (const CZipError& error) {
    // A ZIP error is rethrown as a CPackError that names the path.
    throw CPackError(path + " is not a ZIP archive: " + error.what());
  }
  return jar;
}

}  // namespace qov
