// The jars a package holds: the application's jar, the libraries given with
// --lib and, unless switched off, the jars that their manifests' Class-Path
// attributes name, followed as `java` follows them: each named jar's own
// Class-Path next, each jar once.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/pack_options.h"
#include "tools/package_input.h"

namespace qov {

class CPackageJars {
public:
  using Warn = std::function<void(const std::string&)>;

  // Throws CPackError when a jar of the command line cannot be packaged, two
  // --lib jars have one file name, or two different Class-Path jars have one
  // file name. A Class-Path jar that cannot be packaged is left out with a
  // warning; so is one of the file name of a --lib jar, which takes its place.
  CPackageJars(const CPackOptions& options, const Warn& warn);

  const CPackageInput& mainJar() const { return *m_mainJar; }
  // The --lib jars in their order, then the Class-Path jars in the order
  // `java` reaches them; each goes into the package as libs/ + file name.
  const std::vector<std::unique_ptr<CPackageInput>>& libraries() const { return m_libraries; }

private:
  struct Reference;

  // Packages the jars that jar's Class-Path names, each followed by those
  // its own Class-Path names.
  void followClassPath(const CPackageInput& jar, const std::string& folder);
  // Adds the jar of one reference; returns it, or null when it is left out.
  const CPackageInput* addReferencedJar(const Reference& reference);

  Warn m_warn;
  std::unique_ptr<CPackageInput> m_mainJar;
  std::vector<std::unique_ptr<CPackageInput>> m_libraries;
  size_t m_explicitLibraries = 0;
  std::set<std::string> m_seenFiles;  // canonical paths of the jars met so far, packaged or not
};

}  // namespace qov
