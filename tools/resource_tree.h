// The resources of a program image: a directory of three levels, type, name
// and language, each keyed by a number or a name, leading to blocks of data.
// Read from an image, changed, and laid out anew for a section of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qov {

class CPeImage;

class CResourceTree {
public:
  struct Key {
    bool named = false;
    std::u16string name;
    uint32_t id = 0;
    // Named entries come first, ordered by their UTF-16 units, then the
    // numbered ones in ascending order: the order the loader searches in.
    bool operator<(const Key& other) const;
  };
  struct Data {
    std::vector<uint8_t> bytes;
    uint32_t codePage = 0;
  };
  using Languages = std::map<Key, Data>;
  using Names = std::map<Key, Languages>;

  // Well-known types and languages.
  static constexpr uint32_t kIcon = 3;
  static constexpr uint32_t kGroupIcon = 14;
  static constexpr uint32_t kVersion = 16;
  static constexpr uint32_t kManifest = 24;
  static constexpr uint32_t kLanguageNeutral = 0;
  static constexpr uint32_t kEnglishUs = 1033;

  static Key id(uint32_t value) { return Key{false, {}, value}; }

  // The image's resources, copied out of it; an image without any gives an
  // empty tree. Throws CPackError when the directory is damaged: an offset
  // outside it, a table reached twice, a level that is not where it belongs.
  static CResourceTree read(const CPeImage& image);

  // Every resource of type becomes the given ones.
  void replaceType(uint32_t type, Names names) { m_types[id(type)] = std::move(names); }

  const std::map<Key, Names>& types() const { return m_types; }

  // The directory as it is laid out for loading at address: all tables
  // (root, types, names), the data entries, the names' texts, then each
  // block of data on an 8-byte boundary.
  std::vector<uint8_t> layOut(uint32_t address) const;

private:
  std::map<Key, Names> m_types;
};

}  // namespace qov
