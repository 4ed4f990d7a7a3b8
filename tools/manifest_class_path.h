// The Class-Path attribute of a jar's manifest, read as `java` reads it: URLs
// separated by white space, relative ones resolved against the folder of
// the jar that names them, percent-escapes decoded.
#pragma once

#include <string>
#include <vector>

namespace qov {

struct CClassPathUrl {
  std::string url;      // as the manifest writes it
  std::string path;     // the file it names, when it names a file
  std::string problem;  // otherwise, why it names none
};

// The URLs of value in their order; folder is the naming jar's folder.
std::vector<CClassPathUrl> resolveClassPath(const std::string& value, const std::string& folder);

}  // namespace qov
