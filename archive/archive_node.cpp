/*
 * Opens one archive of a tree from a file, a heap block or the bytes of an entry in its parent,
 * and after each opening indexArchive rebuilds the name index and the list of nested archives.
 * openNested makes a child node whose depth is one less and whose path extends this one's with
 * '!'. A stored child is read where it lies, and any other child is inflated into the child's own
 * buffer. nestedSlot looks a nested archive up by name, walking the list when it keeps stored
 * order and searching it by halves otherwise. Every child-number slot starts at -1 each time the
 * list is rebuilt.
 */
#include "archive/archive_node.h"

#include <algorithm>
#include <cstdlib>

#include "archive/jar_manifest.h"

namespace qov {

CArchiveNode::CArchiveNode(int32_t number, int32_t depth, CTextBuffer path)
    : m_number(number), m_depth(depth), m_path(std::move(path)) {}

void CArchiveNode::openFile(const char* path, CZipReader::Scope scope) {
  m_reader.open(path, scope);
  // Release 0 indexes the entries as stored; openNested is the only caller here that passes a
  // release.
  indexArchive(0);
}

// Until now the node held no entries, and so no nested archives either.
void CArchiveNode::readEntries(bool nestedInStoredOrder) {
  m_nestedInStoredOrder = nestedInStoredOrder;
  m_reader.readEntries();
  indexArchive(0);
  // The nested list has just been rebuilt, so any earlier subtree end no longer holds.
  m_subtreeEnd.store(-1, std::memory_order_release);
}

void CArchiveNode::openBlock(uint8_t* block, size_t size) {
  // adopt takes an int32_t length, and the node owns the block, so a larger block is freed here
  // before the throw.
  if (size > size_t(INT32_MAX)) {
    std::free(block);
    throw CZipError("the archive is too large");
  }
  m_inflated.adopt(block, int32_t(size));
  m_reader.openMemory(m_inflated.data(), size);
  indexArchive(0);
}

void CArchiveNode::indexArchive(int32_t release) {
  // The first build leaves versioned entries alone, so that holdsVersionedEntries and the manifest
  // lookup see the names as stored.
  m_index.build(m_reader, m_number, 0);
  // Only a jar that holds versioned entries needs its manifest read.
  if (release > 0 && m_index.holdsVersionedEntries() && declaresMultiRelease()) {
    m_index.build(m_reader, m_number, release);
  }
  // At depth 0 the list stays empty, so nothing below this node is opened.
  if (m_depth > 0) m_nested = m_index.nestedArchives();
  if (m_nestedInStoredOrder) {
    // The reader sorts its entries by local header offset, so ordering by entry number gives the
    // order the archive stores them in.
    std::stable_sort(m_nested.begin(), m_nested.end(),
                     [this](int32_t a, int32_t b) { return m_index.at(a).entry < m_index.at(b).entry; });
  }
  m_childNumbers.setLength(m_nested.length());
  for (int32_t& child : m_childNumbers) child = -1;
}

bool CArchiveNode::declaresMultiRelease() const {
  // sizeof counts the terminating zero, hence the minus one.
  const int32_t position = m_index.findFirst(kManifestName, int32_t(sizeof kManifestName - 1));
  if (position < 0) return false;
  const int32_t entry = m_index.at(position).entry;
  const uint64_t size = m_reader.uncompressedSize(entry);
  // The size is checked before the string is allocated for it.
  if (size > kMaxManifestSize) return false;
  std::string manifest(size, '\0');
  try {
    m_reader.readEntry(entry, reinterpret_cast<uint8_t*>(manifest.data()));
  } catch (const CZipError&) {
    // A manifest that cannot be read makes the jar count as not multi-release.
    return false;
  }
  const auto value = mainAttribute(manifest, "Multi-Release");
  return value && equalsNoCase(*value, "true");
}

std::unique_ptr<CArchiveNode> CArchiveNode::openNested(int32_t slot, int32_t number, int32_t release,
                                                       std::string& failure) const {
  const CEntryIndex::Pair& entry = nestedEntry(slot);
  CTextBuffer path(m_path);
  if (!path.empty()) path.append('!');
  path.append(entry.name, entry.length);
  auto child = std::make_unique<CArchiveNode>(number, m_depth - 1, std::move(path));
  const uint64_t size = m_reader.uncompressedSize(entry.entry);
  try {
    // Throwing here lets the catch below report an empty entry like any other failure.
    if (size == 0) throw CZipError("empty");
    // bytesInPlace runs locate, which throws for encrypted entries, unknown methods or bytes
    // outside the archive.
    if (const uint8_t* inPlace = m_reader.bytesInPlace(entry.entry)) {
      child->m_reader.openMemory(inPlace, size);
    } else {
      // m_inflated holds an int32_t length.
      if (size > uint64_t(INT32_MAX)) throw CZipError("too large");
      child->m_inflated.setLength(int32_t(size));
      m_reader.readEntry(entry.entry, child->m_inflated.data());
      child->m_reader.openMemory(child->m_inflated.data(), size);
    }
    child->indexArchive(release);
    return child;
  } catch (const CZipError& error) {
    failure = error.what();
    return nullptr;
  }
}

int32_t CArchiveNode::nestedSlot(const char* name, int32_t length) const {
  if (m_nestedInStoredOrder) {
    for (int32_t slot = 0; slot < m_nested.length(); ++slot) {
      const CEntryIndex::Pair& pair = m_index.at(m_nested[slot]);
      if (compareNames(pair.name, pair.length, name, length) == 0) return slot;
    }
    return -1;
  }
  const int32_t position = m_index.findFirst(name, length);
  if (position < 0) return -1;
  // The nested positions ascend, and the pairs of one name follow its first.
  const int32_t* slot = std::lower_bound(m_nested.begin(), m_nested.end(), position);
  // Example: if findFirst gives 5 for "a.jar" and m_nested is {2, 5, 9}, lower_bound gives slot 1,
  // and that slot's name matches.
  if (slot == m_nested.end()) return -1;
  const CEntryIndex::Pair& pair = m_index.at(*slot);
  return compareNames(pair.name, pair.length, name, length) == 0 ? int32_t(slot - m_nested.begin()) : -1;
}

}  // namespace qov
