#include "archive/archive_manager.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace qov {

// Never destroyed: at exit a daemon thread of the application may still be
// reading from it, and the system reclaims the memory and the mapping anyway.
CArchiveManager& g_archiveManager = *new CArchiveManager(2);

namespace {

// Appends part to path, with "!" between them when path already has something.
void appendPathPart(CTextBuffer& path, const char* part, int32_t length) {
  if (path.length() > 0) path.append("!", 1);
  path.append(part, length);
}

}  // namespace

bool CArchiveManager::Location::read(uint8_t* destination) const {
  try {
    reader->readEntry(entry, destination);
    return true;
  } catch (const CZipError&) {
    return false;
  }
}

CArchiveManager::CArchiveManager(int32_t depth) : depth(depth) {}

CArchiveManager::~CArchiveManager() { close(); }

void CArchiveManager::open(const char* path) {
  close();
  try {
    reader.open(path);
  } catch (const CZipError&) {
    return;
  }
  buildIndex();
  buildTree();
}

void CArchiveManager::openFromMemory(uint8_t* block, int32_t size) {
  close();
  adopt(block, size < 0 ? 0 : size);
  openArchive(data(), size_t(length()));
  buildTree();
}

void CArchiveManager::openArchive(const uint8_t* bytes, size_t size) {
  try {
    reader.openMemory(bytes, size);
  } catch (const CZipError&) {
    return;
  }
  buildIndex();
}

void CArchiveManager::buildIndex() {
  index.build(reader);
  if (depth <= 0) return;
  const int32_t n = index.collectNestedArchives();
  nested.setLength(n);
  nestedNames.clear();
  for (int32_t i = 0; i < n; ++i) {
    nested[i] = nullptr;
    const CTextBuffer name = index.nestedName(i);
    nestedNames.add(name.data(), name.length());
    const int32_t entry = index.at(index.nestedPositions[i]).entryIndex;
    if (reader.uncompressedSize(entry) > 0) nested[i] = openNested(entry);
  }
}

// A nested archive stored uncompressed is read where it lies in this
// archive's bytes, which outlive the child; any other is inflated into a
// block of the child's own. Bytes that cannot be read whole give no child.
CArchiveManager* CArchiveManager::openNested(int32_t entry) const {
  const uint32_t size = reader.uncompressedSize(entry);
  if (size > uint32_t(INT32_MAX)) return nullptr;
  auto child = std::make_unique<CArchiveManager>(depth - 1);
  try {
    const uint8_t* bytes = reader.storedBytes(entry);
    if (!bytes) {
      uint8_t* block = static_cast<uint8_t*>(std::malloc(size));
      if (!block) return nullptr;
      child->adopt(block, int32_t(size));
      reader.readEntry(entry, block);
      bytes = block;
    }
    child->openArchive(bytes, size);
  } catch (const CZipError&) {
    return nullptr;
  }
  return child.release();
}

void CArchiveManager::buildTree() {
  CBuffer<const CEntryIndex*> parts;
  addToTree(*this, CTextBuffer(), parts);
  treeIndex.buildTree(parts.data(), parts.length());
}

void CArchiveManager::addToTree(CArchiveManager& node, const CTextBuffer& path, CBuffer<const CEntryIndex*>& parts) {
  node.firstArchive = readers.length();
  const CZipReader* nodeReader = &node.reader;
  readers.append(&nodeReader, 1);
  archivePaths.add(path.data(), path.length());
  const CEntryIndex* part = &node.index;
  parts.append(&part, 1);
  for (int32_t i = 0; i < node.nested.length(); ++i) {
    if (!node.nested[i]) continue;
    CTextBuffer childPath(path);
    appendPathPart(childPath, node.nestedNames.at(i), -1);
    addToTree(*node.nested[i], childPath, parts);
  }
  node.endArchive = readers.length();
}

// A plain name is looked up in node's archive and its descendants at once:
// the tree index lists equal names by archive number, which is the search
// order. "a.jar!rest" goes down into the nested archives named a.jar only.
template <class Visit>
bool CArchiveManager::visitMatches(const CArchiveManager& node, const char* name, int32_t length, Visit& visit) const {
  const char* bang = static_cast<const char*>(std::memchr(name, '!', size_t(length)));
  if (!bang) {
    int32_t previousArchive = -1;
    for (int32_t p = treeIndex.findFirst(name, length, node.firstArchive); p >= 0 && p < treeIndex.count(); ++p) {
      const CEntryIndex::Pair& pair = treeIndex.at(p);
      if (pair.archive >= node.endArchive || compareNames(pair.name, pair.length, name, length) != 0) break;
      if (pair.archive == previousArchive) continue;  // an archive answers with one entry per name
      previousArchive = pair.archive;
      if (visit(pair, name, length)) return true;
    }
    return false;
  }
  if (bang == name) return false;  // names no nested archive, and no entry
  const int32_t filterLength = int32_t(bang - name);
  for (int32_t i = 0; i < node.nested.length(); ++i) {
    const CArchiveManager* child = node.nested[i];
    const char* nestedName = node.nestedNames.at(i);
    if (child && compareNames(nestedName, countToZero(nestedName), name, filterLength) == 0 &&
        visitMatches(*child, bang + 1, length - filterLength - 1, visit)) {
      return true;
    }
  }
  return false;
}

bool CArchiveManager::find(const CTextBuffer& name, CTextBuffer& foundPath, const CTextBuffer& prefix,
                           FoundCallback callback, void* context) const {
  auto report = [&](const CEntryIndex::Pair& pair, const char* levelName, int32_t levelLength) {
    foundPath.setLength(0);
    foundPath.append(prefix);
    const char* archivePath = archivePaths.at(pair.archive);
    if (*archivePath) appendPathPart(foundPath, archivePath, -1);
    appendPathPart(foundPath, levelName, levelLength);
    if (!callback) return true;
    callback(context, foundPath);
    return false;
  };
  return visitMatches(*this, name.data(), name.length(), report);
}

bool CArchiveManager::locate(const CTextBuffer& name, Location& where) const {
  auto first = [&](const CEntryIndex::Pair& pair, const char*, int32_t) {
    where.reader = readers[pair.archive];
    where.entry = pair.entryIndex;
    where.size = where.reader->uncompressedSize(pair.entryIndex);
    return true;
  };
  return visitMatches(*this, name.data(), name.length(), first);
}

// Children go first: a nested archive read in place lies in its parent's bytes.
void CArchiveManager::close() {
  for (CArchiveManager* child : nested) delete child;
  nested.release();
  nestedNames.release();
  treeIndex.clear();
  index.clear();
  readers.release();
  archivePaths.release();
  firstArchive = 0;
  endArchive = 0;
  reader.close();
  release();
}

}  // namespace qov
