// A file that goes into a package: the launcher image or a jar, mapped whole
// for as long as the package is being written.
#pragma once

#include <memory>
#include <string>

#include "archive/zip_reader.h"
#include "platform/file.h"

namespace qov {

struct CPackageInput {
  std::string path;
  std::string fileName;
  platform::CFileMapping bytes;
  CZipReader directory;  // open for jars only
};

// Throws CPackError when the file cannot be read.
std::unique_ptr<CPackageInput> openInput(const std::string& path);

// Also throws when the file is not a ZIP archive or its name does not end
// in ".jar".
std::unique_ptr<CPackageInput> openJar(const std::string& path);

}  // namespace qov
