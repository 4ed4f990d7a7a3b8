/*
 * Gathers the jars of a package: the main jar, the --lib jars in their order, then, unless
 * manifestClassPath is off, the jars reached through Class-Path attributes, appended to
 * m_libraries after the explicit ones. m_seenFiles holds canonical paths so that each file is
 * considered once. m_explicitLibraries marks where the --lib jars end, which decides whether a
 * referenced jar of the same file name gives way or is an error. A problem with a referenced jar
 * goes to m_warn, and that jar is left out.
 */
#include "tools/package_jars.h"

#include <algorithm>
#include <filesystem>

#include "tools/jar_manifest.h"
#include "tools/manifest_class_path.h"
#include "tools/pack_error.h"

namespace qov {

namespace fs = std::filesystem;

struct CPackageJars::Reference {
  std::string namedBy;  // the path of the jar whose Class-Path names it
  CClassPathUrl url;
};

namespace {

// `java` makes the jars of its command line canonical before their
// Class-Path URLs are resolved against them, but not the jars those name.
std::string canonicalPath(const std::string& path) {
  std::error_code ignored;
  const fs::path canonical = fs::canonical(path, ignored);
  // fs::canonical fails for a missing file; the absolute, lexically normalised path is used
  // instead, so "lib/../a.jar" becomes the working folder's "a.jar".
  return canonical.empty() ? fs::absolute(path).lexically_normal().string() : canonical.string();
}

std::string parentFolder(const std::string& path) { return fs::path(path).parent_path().string(); }

}  // namespace

CPackageJars::CPackageJars(const CPackOptions& options, const Warn& warn) : m_warn(warn) {
  m_mainJar = openJar(options.mainJar);
  // Recorded so that a Class-Path naming the main jar does not package it a second time.
  m_seenFiles.insert(canonicalPath(m_mainJar->path));
  for (const std::string& path : options.libraries) {
    auto library = openJar(path);
    for (const auto& other : m_libraries) {
      if (other->fileName == library->fileName) {
        throw CPackError("two libraries are named " + library->fileName + ": " + other->path + " and " + path);
      }
    }
    m_seenFiles.insert(canonicalPath(path));
    m_libraries.push_back(std::move(library));
  }
  m_explicitLibraries = m_libraries.size();
  if (!options.manifestClassPath) return;

  // As `java -cp APP.jar:LIB.jar...` reaches them.
  followClassPath(*m_mainJar, parentFolder(canonicalPath(m_mainJar->path)));
  for (size_t i = 0; i < m_explicitLibraries; ++i) {
    followClassPath(*m_libraries[i], parentFolder(canonicalPath(m_libraries[i]->path)));
  }
}

void CPackageJars::followClassPath(const CPackageInput& jar, const std::string& folder) {
  // Depth first: the URLs a jar names come right after it, in their order.
  std::vector<Reference> pending;
  const auto push = [&](const CPackageInput& naming, const std::string& namingFolder) {
    std::string classPath;
    try {
      classPath = CJarManifest::read(naming.directory, naming.path).value("Class-Path");
    } catch (const CPackError& error) {
      m_warn(std::string(error.what()) + "; the jars its Class-Path may name are not packaged");
      return;
    }
    const std::vector<CClassPathUrl> urls = resolveClassPath(classPath, namingFolder);
    // Pushed last to first so the stack pops them in manifest order. If A names B and C, and B
    // names D, the order is B, D, C.
    for (auto it = urls.rbegin(); it != urls.rend(); ++it) pending.push_back(Reference{naming.path, *it});
  };
  push(jar, folder);
  while (!pending.empty()) {
    const Reference reference = std::move(pending.back());
    pending.pop_back();
    // A jar reached this way resolves its own URLs against the folder of its resolved path, which
    // is not made canonical.
    if (const CPackageInput* added = addReferencedJar(reference)) push(*added, parentFolder(added->path));
  }
}

const CPackageInput* CPackageJars::addReferencedJar(const Reference& reference) {
  const std::string named = "the Class-Path of " + reference.namedBy + " names " + reference.url.url;
  const std::string& path = reference.url.path;
  if (!reference.url.problem.empty()) {
    m_warn(named + ", which is left out: " + reference.url.problem);
    return nullptr;
  }
  // Recorded before the checks below, so a file that is missing, a folder, or unreadable is warned
  // about once and skipped silently after that.
  if (!m_seenFiles.insert(canonicalPath(path)).second) return nullptr;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) {
    m_warn(named + ", which is left out: " + path + " does not exist");
    return nullptr;
  }
  if (fs::is_directory(status)) {
    m_warn(named + ", which is left out: " + path + " is a folder, and only jars are packaged");
    return nullptr;
  }

  const std::string fileName = fs::path(path).filename().string();
  const auto sameName = std::find_if(m_libraries.begin(), m_libraries.end(),
                                     [&](const auto& library) { return library->fileName == fileName; });
  // Only an index below m_explicitLibraries is a --lib jar. A match at or above it is another
  // referenced jar, which is the error below.
  if (sameName != m_libraries.end() && size_t(sameName - m_libraries.begin()) < m_explicitLibraries) {
    m_warn(named + ", which is left out: --lib " + (*sameName)->path + " has its file name and takes its place");
    return nullptr;
  }
  if (sameName != m_libraries.end()) {
    throw CPackError("two jars of the Class-Path attributes are named " + fileName + ": " + (*sameName)->path +
                     " and " + path + " (named by " + reference.namedBy + "); give the one to package with --lib");
  }
  try {
    m_libraries.push_back(openJar(path));
  } catch (const CPackError& problem) {
    m_warn(named + ", which is left out: " + problem.what());
    return nullptr;
  }
  // The vector owns the jar through a unique_ptr, so this pointer stays valid when later jars are
  // appended.
  return m_libraries.back().get();
}

}  // namespace qov
