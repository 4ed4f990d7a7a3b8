/*
 * Reads a PE resource directory into a CResourceTree and lays a tree out anew. Reading goes
 * through CDirectoryReader, which checks each offset against the directory's size and fails on any
 * table or data entry reached a second time. This keeps the three fixed levels of read (types,
 * names, languages) inside the directory and bounded. Laying out first adds up the sizes of all
 * tables, data entries and name texts. It then writes the tables level by level, patching each
 * parent's offset field once its child's table has a place, and appends every block of data at the
 * end.
 */
#include "tools/resource_tree.h"

#include <set>

#include "base/little_endian.h"
#include "tools/pack_error.h"
#include "tools/pe_image.h"

namespace qov {
namespace {

constexpr uint32_t kHighBit = 0x80000000;  // a name (in the key) or a table (in the offset)
// A table's 16-byte header keeps its count of named entries at 12 and of numbered ones at 14; its
// 8-byte entries (key field, offset field) follow it directly.
constexpr size_t kTableSize = 16;
constexpr size_t kEntrySize = 8;
// A data entry holds the block's address in the image, its size and its code page, at 0, 4 and 8.
constexpr size_t kDataEntrySize = 16;

// Walks a directory of size bytes, each table and data entry at most once,
// so that its work is bounded by its size whatever its offsets say.
class CDirectoryReader {
public:
  CDirectoryReader(const CPeImage& image, const uint8_t* directory, uint32_t size)
      : m_image(image), m_directory(directory), m_size(size) {}

  // The entries of the table at offset, each as (key, offset field).
  std::vector<std::pair<CResourceTree::Key, uint32_t>> table(uint32_t offset) {
    const uint8_t* t = bytes(offset, kTableSize);
    // Named and numbered entries are counted apart; their sum, at most 131070, fixes how many
    // bytes of entries the next bytes call checks.
    const size_t count = size_t(readU16(t + 12)) + readU16(t + 14);
    // The entries are claimed as one block just past the header, so the header's start and the
    // entries' start are both marked visited.
    const uint8_t* e = bytes(offset + kTableSize, count * kEntrySize);
    std::vector<std::pair<CResourceTree::Key, uint32_t>> entries;
    for (size_t i = 0; i < count; ++i, e += kEntrySize) entries.emplace_back(key(readU32(e)), readU32(e + 4));
    return entries;
  }

  CResourceTree::Data data(uint32_t offset) {
    const uint8_t* d = bytes(offset, kDataEntrySize);
    const uint32_t size = readU32(d + 4);
    // An empty block is not looked up in the image; d only gives the copy a valid start for zero
    // bytes.
    const uint8_t* block = size ? m_image.at(readU32(d), size) : d;
    return CResourceTree::Data{std::vector<uint8_t>(block, block + size), readU32(d + 8)};
  }

  uint32_t tableOffset(uint32_t field) const {
    if (!(field & kHighBit)) fail("a data entry where a table belongs");
    return field & ~kHighBit;
  }
  uint32_t dataOffset(uint32_t field) const {
    if (field & kHighBit) fail("a table where a data entry belongs");
    return field;
  }

  template <class Map, class Value>
  void insertOnce(Map& map, const CResourceTree::Key& key, Value&& value) const {
    // Keeping one of two equal keys would silently drop the other, so a duplicate fails instead.
    if (!map.emplace(key, std::forward<Value>(value)).second) fail("an entry given twice");
  }

  [[noreturn]] void fail(const std::string& why) const {
    throw CPackError(m_image.name() + " has a damaged resource directory: " + why);
  }

private:
  // Offset and size are added in 64 bits, so the sum cannot wrap below m_size. Marking each start
  // offset visited is what bounds the walk: a field pointing back at a table already read fails
  // here.
  const uint8_t* bytes(uint64_t offset, uint64_t size) {
    if (offset + size > m_size) fail("an offset beyond its end");
    if (!m_visited.insert(uint32_t(offset)).second) fail("a table or entry reached twice");
    return m_directory + offset;
  }

  // A numbered key is the low bits as they are. A named key's field points at a 16-bit length
  // followed by that many UTF-16 units, both checked against the directory's end. Names are not
  // marked visited, so several entries may share one.
  CResourceTree::Key key(uint32_t field) const {
    if (!(field & kHighBit)) return CResourceTree::id(field);
    const uint64_t offset = field & ~kHighBit;
    if (offset + 2 > m_size) fail("a name beyond its end");
    const uint64_t length = readU16(m_directory + offset);
    if (offset + 2 + 2 * length > m_size) fail("a name beyond its end");
    CResourceTree::Key k{true, {}, 0};
    for (uint64_t i = 0; i < length; ++i) k.name.push_back(char16_t(readU16(m_directory + offset + 2 + 2 * i)));
    return k;
  }

  const CPeImage& m_image;
  const uint8_t* m_directory;
  uint32_t m_size;
  std::set<uint32_t> m_visited;
};

// For example, 3 entries take 16 + 3 * 8 = 40 bytes.
size_t tableSize(size_t entries) { return kTableSize + entries * kEntrySize; }
// Rounds up to a multiple of 8: 13 becomes 16, while 16 stays 16.
size_t align8(size_t v) { return (v + 7) & ~size_t(7); }

}  // namespace

bool CResourceTree::Key::operator<(const Key& other) const {
  // Named keys sort before numbered ones; a named key's id and a numbered key's name play no part.
  if (named != other.named) return named;
  return named ? name < other.name : id < other.id;
}

CResourceTree CResourceTree::read(const CPeImage& image) {
  CResourceTree tree;
  const uint32_t address = image.directoryAddress(CPeImage::kResourceDirectory);
  // A zero resource directory address means no resources, so the tree stays empty.
  if (address == 0) return tree;
  const uint32_t size = image.directorySize(CPeImage::kResourceDirectory);
  CDirectoryReader reader(image, image.at(address, size), size);
  // Root entries lead to type tables, their entries to name tables, and theirs to data entries;
  // tableOffset and dataOffset reject a field whose high bit puts the wrong kind at a level.
  for (const auto& [type, typeField] : reader.table(0)) {
    Names names;
    for (const auto& [name, nameField] : reader.table(reader.tableOffset(typeField))) {
      Languages languages;
      for (const auto& [language, dataField] : reader.table(reader.tableOffset(nameField))) {
        reader.insertOnce(languages, language, reader.data(reader.dataOffset(dataField)));
      }
      reader.insertOnce(names, name, std::move(languages));
    }
    reader.insertOnce(tree.m_types, type, std::move(names));
  }
  return tree;
}

std::vector<uint8_t> CResourceTree::layOut(uint32_t address) const {
  // Where everything goes: tables first, breadth first, then data entries.
  size_t tables = tableSize(m_types.size());
  size_t dataEntries = 0;
  for (const auto& type : m_types) {
    tables += tableSize(type.second.size());
    for (const auto& name : type.second) {
      tables += tableSize(name.second.size());
      dataEntries += name.second.size();
    }
  }
  // texts is the offset of the next name text, starting just past all data entries; putText
  // advances it. For example, one type, one name and one language give three tables of 24 bytes
  // each and one data entry, so names begin at 88.
  size_t texts = tables + dataEntries * kDataEntrySize;
  size_t textsSize = 0;
  const auto countText = [&](const Key& k) { textsSize += k.named ? 2 + 2 * k.name.size() : 0; };
  for (const auto& [type, names] : m_types) {
    countText(type);
    for (const auto& [name, languages] : names) {
      countText(name);
      for (const auto& language : languages) countText(language.first);
    }
  }

  // The directory is rounded up to 8 bytes, so the first block of data starts aligned; blocks are
  // then appended by resizing.
  std::vector<uint8_t> out(align8(texts + textsSize));
  size_t nextTable = 0, nextDataEntry = tables;
  const auto putText = [&](const Key& k) -> uint32_t {
    // A numbered key's field is the id itself; a name is written at texts, and its field is that
    // offset with the high bit set.
    if (!k.named) return k.id;
    const size_t at = texts;
    writeU16(out.data() + at, uint16_t(k.name.size()));
    for (size_t i = 0; i < k.name.size(); ++i) writeU16(out.data() + at + 2 + 2 * i, k.name[i]);
    texts += 2 + 2 * k.name.size();
    return uint32_t(at) | kHighBit;
  };
  // Starts a table of n entries (named ones first, as the map orders them);
  // returns where its entries go.
  const auto putTable = [&](const auto& map) {
    const size_t at = nextTable;
    size_t named = 0;
    // The header counts match the entries' order only because Key's order puts named entries
    // first.
    for (const auto& entry : map) named += entry.first.named;
    writeU16(out.data() + at + 12, uint16_t(named));
    writeU16(out.data() + at + 14, uint16_t(map.size() - named));
    nextTable += tableSize(map.size());
    return at + kTableSize;
  };

  // Tables of one level are written before those of the next, each entry
  // pointing at the table its child gets.
  size_t rootEntry = putTable(m_types);
  std::vector<std::pair<size_t, const Names*>> typeTables;
  for (const auto& [type, names] : m_types) {
    writeU32(out.data() + rootEntry, putText(type));
    typeTables.emplace_back(rootEntry + 4, &names);
    rootEntry += kEntrySize;
  }
  std::vector<std::pair<size_t, const Languages*>> nameTables;
  for (const auto& [field, names] : typeTables) {
    // The parent's offset field is patched only now, when nextTable says where this table starts.
    writeU32(out.data() + field, uint32_t(nextTable) | kHighBit);
    size_t entry = putTable(*names);
    for (const auto& [name, languages] : *names) {
      writeU32(out.data() + entry, putText(name));
      nameTables.emplace_back(entry + 4, &languages);
      entry += kEntrySize;
    }
  }
  for (const auto& [field, languages] : nameTables) {
    writeU32(out.data() + field, uint32_t(nextTable) | kHighBit);
    size_t entry = putTable(*languages);
    for (const auto& [language, data] : *languages) {
      writeU32(out.data() + entry, putText(language));
      // The entry's field is an offset within the directory, but the data entry gets an absolute
      // address: address plus the block's place in out.
      writeU32(out.data() + entry + 4, uint32_t(nextDataEntry));
      const size_t at = out.size();
      // Each block starts at the current, already aligned end of out, and the resize pads it up to
      // the next 8 bytes.
      out.resize(align8(at + data.bytes.size()));
      std::copy(data.bytes.begin(), data.bytes.end(), out.begin() + at);
      writeU32(out.data() + nextDataEntry, address + uint32_t(at));
      writeU32(out.data() + nextDataEntry + 4, uint32_t(data.bytes.size()));
      writeU32(out.data() + nextDataEntry + 8, data.codePage);
      nextDataEntry += kDataEntrySize;
      entry += kEntrySize;
    }
  }
  return out;
}

}  // namespace qov
