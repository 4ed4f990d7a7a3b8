// The entry names of an input jar, read from its central directory: enough to
// tell a ZIP archive from any other file and to see which classes a jar holds
// before it goes into a package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace qov {

class CJarDirectory {
public:
  // False when the bytes are not a well-formed ZIP archive.
  bool read(const uint8_t* data, size_t size);
  bool contains(const std::string& name) const { return m_names.count(name) != 0; }

private:
  std::set<std::string> m_names;
};

}  // namespace qov
