/*
 * Implements lookups over the executable's archive and the archives nested in it, opening nested
 * ones lazily in a depth-first walk. open or openMemory builds node 0, and start publishes it.
 * Each openNextLocked step then takes the innermost frame of m_pending, opens its next slot and
 * numbers the child with the current m_opened count. The child is stored in m_nodes before the new
 * count is released, so a reader that acquires the count finds every node below it. Lookups search
 * the merged index, then each later archive one by one, and call openNext when they run out. Names
 * containing '!' go through descend instead.
 */
#include "archive/archive_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "archive/jar_manifest.h"
#include "base/trace.h"

namespace qov {

namespace {

// A name as the archives spell it: '/' between its parts. Only a name with a
// backslash is copied.
class CArchiveName {
public:
  // Without a backslash the view refers to the caller's characters. Only with one is a copy made
  // and m_view pointed at it, so the view lasts only as long as this object and the caller's name.
  explicit CArchiveName(const CSpan<char>& name) : m_view(name) {
    if (std::memchr(name.data(), '\\', size_t(name.length()))) {
      m_copy.append(name);
      std::replace(m_copy.begin(), m_copy.end(), '\\', '/');
      m_view = m_copy;
    }
  }
  const CSpan<char>& view() const { return m_view; }

private:
  CBuffer<char> m_copy;
  CSpan<char> m_view;
};

// The last '!' of name, which ends the names of the nested archives to look
// in; null when there is none.
const char* lastBang(const CSpan<char>& name) {
  // Walks back from the end so the '!' found is the last one: "a.jar!b.jar!x" splits into the
  // archive path "a.jar!b.jar" and the name "x".
  for (const char* p = name.end(); p != name.begin();) {
    if (*--p == '!') return p;
  }
  return nullptr;
}

// One run of equal names in an index, walked pair by pair.
class CRun {
public:
  CRun(const CEntryIndex& index, const CSpan<char>& name)
      : m_index(index), m_name(name), m_position(name.data() ? index.findFirst(name.data(), name.length()) : -1) {}
  bool done() const { return m_position < 0; }
  const CEntryIndex::Pair& pair() const { return m_index.at(m_position); }
  // The run ends at the end of the index or at the first pair with a different name, which relies
  // on equal names lying next to each other from findFirst on.
  void next() {
    if (++m_position == m_index.count()) {
      m_position = -1;
      return;
    }
    const CEntryIndex::Pair& p = pair();
    if (compareNames(p.name, p.length, m_name.data(), m_name.length()) != 0) m_position = -1;
  }

private:
  const CEntryIndex& m_index;
  CSpan<char> m_name;
  int32_t m_position;
};

// Calls visit(location) for the matches of name in index, one an archive,
// in search order, until visit returns false. Within an archive the name
// itself comes before the directory of that name.
template <class Visit>
void visitMatches(const CEntryIndex& index, const CSpan<char>& name, CArchiveManager::Match match, Visit visit) {
  CBuffer<char> directoryName;
  // The directory form is only added for OrDirectory and a non-empty name not already ending in
  // '/'. "META-INF" also looks up "META-INF/", but "META-INF/" is looked up only as given.
  const bool directories = match == CArchiveManager::Match::OrDirectory && name.length() > 0 &&
                           name.data()[name.length() - 1] != '/';
  if (directories) {
    directoryName.append(name);
    directoryName.append("/", 1);
  }
  CRun exact(index, name);
  CRun directory(index, directories ? CSpan<char>(directoryName) : CSpan<char>());
  int32_t lastArchive = -1;
  // Merges the two runs by archive number, with ties going to the exact run. Example: exact pairs
  // in archives 2 and 5 and directory pairs in 2 and 3 visit 2 (exact), skip 2 (directory), then
  // visit 3 and 5.
  while (!exact.done() || !directory.done()) {
    const bool takeExact =
        !exact.done() && (directory.done() || exact.pair().archive <= directory.pair().archive);
    CRun& run = takeExact ? exact : directory;
    const CEntryIndex::Pair pair = run.pair();
    run.next();
    if (pair.archive == lastArchive) continue;  // an archive answers with one entry a name
    lastArchive = pair.archive;
    if (!visit(CArchiveManager::Location{pair.archive, pair.entry, pair.version})) return;
  }
}

// The first match of name in index.
bool firstMatch(const CEntryIndex& index, const CSpan<char>& name, CArchiveManager::Match match,
                CArchiveManager::Location& found) {
  bool hit = false;
  // Returning false stops the walk at the first match.
  visitMatches(index, name, match, [&](const CArchiveManager::Location& where) {
    found = where;
    hit = true;
    return false;
  });
  return hit;
}

}  // namespace

void CArchiveManager::CNodeTable::put(int32_t number, std::unique_ptr<CArchiveNode> node) {
  // Number 300 lands in chunk 1, slot 44. A chunk is allocated on first use and never moved, so
  // references readers take through operator[] stay valid while the opener adds nodes.
  // openNextLocked stops at full() so the chunk index stays in range.
  auto& chunk = m_chunks[number / kChunkSize];
  if (!chunk) chunk = std::make_unique<std::unique_ptr<CArchiveNode>[]>(kChunkSize);
  chunk[number % kChunkSize] = std::move(node);
}

void CArchiveManager::CNodeTable::clear() {
  for (auto& chunk : m_chunks) chunk.reset();
}

CArchiveManager::CArchiveManager(int32_t depth) : m_depth(depth) {}

CArchiveManager::~CArchiveManager() { close(); }

bool CArchiveManager::open(const char* path, CZipReader::Scope scope, std::string& failure) {
  close();
  // The root is number 0, gets the whole depth and has an empty path, which is why pathOf adds no
  // '!' before its entries.
  auto root = std::make_unique<CArchiveNode>(0, m_depth, CTextBuffer());
  try {
    root->openFile(path, scope);
  } catch (const CZipError& error) {
    failure = error.what();
    return false;
  }
  start(std::move(root));
  return true;
}

bool CArchiveManager::openMemory(uint8_t* block, int32_t size, std::string& failure) {
  close();
  auto root = std::make_unique<CArchiveNode>(0, m_depth, CTextBuffer());
  try {
    root->openBlock(block, size_t(size < 0 ? 0 : size));
  } catch (const CZipError& error) {
    failure = error.what();
    return false;
  }
  start(std::move(root));
  return true;
}

void CArchiveManager::start(std::unique_ptr<CArchiveNode> root) {
  // Node 0 is stored before m_opened becomes 1 with release ordering, so a lookup that sees a
  // nonzero count always finds the root.
  std::lock_guard<std::mutex> lock(m_opening);
  CArchiveNode& node = *root;
  m_nodes.put(0, std::move(root));
  walkFrom(node);
  m_opened.store(1, std::memory_order_release);
}

void CArchiveManager::walkFrom(CArchiveNode& root) {
  // Without nested archives, the root's subtree is the root alone, [0, 1). Otherwise a frame
  // starts the walk at slot 0.
  if (root.nestedCount() > 0) {
    m_pending.push_back({&root, 0});
  } else {
    root.finishSubtree(1);
  }
}

bool CArchiveManager::readEntries(std::string& failure, bool nestedInStoredOrder) {
  {
    std::lock_guard<std::mutex> lock(m_opening);
    if (m_opened.load(std::memory_order_relaxed) == 0) {
      failure = "no archive is open";
      return false;
    }
    CArchiveNode& root = m_nodes[0];
    // A root whose entries were already read returns true without reading them again.
    if (root.reader().entriesRead()) return true;
    try {
      root.readEntries(nestedInStoredOrder);
      // Starts the walk again now that the root's nested archives are known.
      walkFrom(root);
      return true;
    } catch (const CZipError& error) {
      failure = error.what();
    }
  }
  // Called after the lock scope ends because close takes m_opening itself, and a std::mutex cannot
  // be locked twice by one thread.
  close();
  return false;
}

void CArchiveManager::setRelease(int32_t release) {
  std::lock_guard<std::mutex> lock(m_opening);
  m_release = release;
}

// Only for a manager that no other thread uses any more.
void CArchiveManager::close() {
  std::lock_guard<std::mutex> lock(m_opening);
  // The published pointer is cleared before the indexes it may point into are freed.
  m_merged.store(nullptr, std::memory_order_relaxed);
  m_opened.store(0, std::memory_order_relaxed);
  m_pending.clear();
  m_mergedIndexes.clear();
  m_nodes.clear();
}

bool CArchiveManager::openNext(int32_t opened) {
  std::lock_guard<std::mutex> lock(m_opening);
  // A changed count means another thread opened an archive since the caller looked. True lets the
  // caller search that archive before anything more is opened.
  if (m_opened.load(std::memory_order_relaxed) != opened) return true;
  return openNextLocked();
}

// One step of the depth-first walk: the next nested archive of the innermost
// archive still being walked. Archives that cannot be opened get no number.
bool CArchiveManager::openNextLocked() {
  while (!m_pending.empty()) {
    // The next archive's number is the count so far, so numbers follow the order of opening.
    const int32_t number = m_opened.load(std::memory_order_relaxed);
    Frame& top = m_pending.back();
    // A finished frame records that its subtree ends before the next number. With root 0, child 1
    // holding child 2, and then child 3: when 1's frame ends, number is 3, so 1's subtree is [1,
    // 3).
    if (top.nextSlot == top.node->nestedCount() || m_nodes.full(number)) {
      top.node->finishSubtree(number);
      m_pending.pop_back();
      continue;
    }
    CArchiveNode& parent = *top.node;
    const int32_t slot = top.nextSlot++;
    std::string failure;
    // A failed child marks its slot -1 so childDecided reports it settled. Its number stays unused
    // and goes to the next archive opened.
    std::unique_ptr<CArchiveNode> child = parent.openNested(slot, number, m_release, failure);
    if (!child) {
      parent.setChildNumber(slot, -1);
      const CEntryIndex::Pair& entry = parent.nestedEntry(slot);
      trace(1, "nested archive %s%s%.*s passed over: %s", parent.path().c_str(), parent.path().empty() ? "" : "!",
            int(entry.length), entry.name, failure.c_str());
      continue;
    }
    CArchiveNode* opened = child.get();
    trace(1, "nested archive %s opened: entries %d", opened->path().c_str(), int(opened->reader().entryCount()));
    m_nodes.put(number, std::move(child));
    parent.setChildNumber(slot, number);
    // Pushing the new archive before returning makes its own nested archives come ahead of its
    // later siblings: the walk goes depth first.
    if (opened->nestedCount() > 0) {
      m_pending.push_back({opened, 0});
    } else {
      opened->finishSubtree(number + 1);
    }
    // The node and the parent's child number are written before this release store publishes them.
    // Each successful call opens exactly one archive.
    m_opened.store(number + 1, std::memory_order_release);
    mergeIfWorthIt();
    return true;
  }
  // Reached when the walk is over; with m_pending empty, any archives still unmerged are merged
  // now.
  mergeIfWorthIt();
  return false;
}

// Merging costs a pass over every name opened so far, so it waits until a
// good share of the archives are outside the merged index, or all are open.
void CArchiveManager::mergeIfWorthIt() {
  const CMergedIndex* merged = m_merged.load(std::memory_order_relaxed);
  const int32_t mergedArchives = merged ? merged->archives : 0;
  const int32_t opened = m_opened.load(std::memory_order_relaxed);
  const int32_t unmerged = opened - mergedArchives;
  const bool complete = m_pending.empty();
  // With 10 archives merged and 14 open, 4 are unmerged, fewer than max(8, 5) = 8, so merging
  // waits until 18 are open, or until the walk completes.
  if (unmerged == 0 || opened < 2) return;
  if (!complete && unmerged < std::max(8, mergedArchives / 2)) return;
  auto next = std::make_unique<CMergedIndex>();
  std::vector<const CEntryIndex*> parts;
  for (int32_t number = 0; number < opened; ++number) parts.push_back(&node(number).index());
  next->index.merge(parts.data(), int32_t(parts.size()));
  next->archives = opened;
  // archives is set before the pointer is published. The previous index stays in m_mergedIndexes
  // for readers still using it.
  m_merged.store(next.get(), std::memory_order_release);
  m_mergedIndexes.push_back(std::move(next));
}

void CArchiveManager::openAll() {
  // Passes the count it has just read, so a call racing with another opener retries rather than
  // skipping.
  while (openNext(m_opened.load(std::memory_order_acquire))) {
  }
}

bool CArchiveManager::locateIn(int32_t from, int32_t to, const CSpan<char>& name, Match match,
                               Location& found) const {
  for (int32_t number = from; number < to; ++number) {
    if (firstMatch(node(number).index(), name, match, found)) return true;
  }
  return false;
}

// The walk opens nested archives in order, so waiting for one of them (or
// for a whole subtree) only ever opens what a plain lookup would open first.
const CArchiveNode* CArchiveManager::descend(const char* names, int32_t length) {
  if (m_opened.load(std::memory_order_acquire) == 0) return nullptr;
  // Opens one archive at a time until done holds or nothing is left to open.
  const auto openUntil = [this](auto done) {
    while (!done() && openNext(m_opened.load(std::memory_order_acquire))) {
    }
  };
  const CArchiveNode* current = &node(0);
  for (;;) {
    if (length < 0) {
      // A negative length means every name has been consumed. "a.jar!b.jar" (11) takes segment 5
      // leaving 5, then segment 5 leaving -1. Waiting for the subtree end lets callers search
      // [number, subtreeEnd).
      openUntil([current] { return current->subtreeEnd() >= 0; });
      return current;
    }
    const char* bang = static_cast<const char*>(std::memchr(names, '!', size_t(length)));
    const int32_t segment = bang ? int32_t(bang - names) : length;
    const int32_t slot = current->nestedSlot(names, segment);
    // Because the walk opens in search order, waiting for this slot opens only archives a plain
    // lookup would reach first.
    if (slot >= 0) openUntil([current, slot] { return current->childDecided(slot); });
    // -1 when no nested entry has that name, the walk ended without deciding the slot, or opening
    // it failed.
    const int32_t child = slot < 0 || !current->childDecided(slot) ? -1 : current->childNumber(slot);
    if (child < 0) return nullptr;
    current = &node(child);
    names += segment + 1;
    length -= segment + 1;
  }
}

bool CArchiveManager::locate(const CSpan<char>& query, Match match, Location& found) {
  const CArchiveName archiveName(query);
  const CSpan<char>& name = archiveName.view();
  if (const char* bang = lastBang(name)) {
    const CArchiveNode* below = descend(name.data(), int32_t(bang - name.data()));
    const CSpan<char> rest(bang + 1, int32_t(name.data() + name.length() - bang - 1));
    // The subtree range holds the named archive itself and everything nested below it, and nothing
    // else.
    return below && locateIn(below->number(), below->subtreeEnd(), rest, match, found);
  }
  int32_t from = 0;
  // Archives the merged index covers are not searched one by one again.
  if (const CMergedIndex* merged = m_merged.load(std::memory_order_acquire)) {
    if (firstMatch(merged->index, name, match, found)) return true;
    from = merged->archives;
  }
  // Each pass searches only the archives opened since the last pass, then asks for one more. It
  // ends on a match or when openNext finds none left.
  for (;;) {
    const int32_t opened = m_opened.load(std::memory_order_acquire);
    if (locateIn(from, opened, name, match, found)) return true;
    from = opened;
    if (!openNext(opened)) return false;
  }
}

void CArchiveManager::locateAll(const CSpan<char>& query, Match match, std::vector<Location>& found) {
  const CArchiveName archiveName(query);
  const CSpan<char>& name = archiveName.view();
  const auto add = [&](const Location& where) {
    found.push_back(where);
    return true;
  };
  if (const char* bang = lastBang(name)) {
    const CArchiveNode* below = descend(name.data(), int32_t(bang - name.data()));
    if (!below) return;
    const CSpan<char> rest(bang + 1, int32_t(name.data() + name.length() - bang - 1));
    for (int32_t number = below->number(); number < below->subtreeEnd(); ++number) {
      visitMatches(node(number).index(), rest, match, add);
    }
    return;
  }
  // Every archive must be open for a complete answer; the count is read after they are.
  openAll();
  const int32_t to = m_opened.load(std::memory_order_acquire);
  int32_t from = 0;
  if (const CMergedIndex* merged = m_merged.load(std::memory_order_acquire)) {
    visitMatches(merged->index, name, match, add);
    from = merged->archives;
  }
  for (int32_t number = from; number < to; ++number) visitMatches(node(number).index(), name, match, add);
}

bool CArchiveManager::locateManifest(int32_t archive, Location& found) const {
  if (archive < 0 || archive >= m_opened.load(std::memory_order_acquire)) return false;
  return firstMatch(node(archive).index(), CSpan<char>(kManifestName, -1), Match::Exact, found);
}

int32_t CArchiveManager::archiveNumber(const CSpan<char>& names) {
  const CArchiveName archiveName(names);
  const CSpan<char>& path = archiveName.view();
  // An empty path names the root, as long as one is open.
  if (path.empty()) return m_opened.load(std::memory_order_acquire) > 0 ? 0 : -1;
  const CArchiveNode* found = descend(path.data(), path.length());
  return found ? found->number() : -1;
}

int32_t CArchiveManager::archiveCount() {
  openAll();
  return m_opened.load(std::memory_order_acquire);
}

bool CArchiveManager::archivePath(int32_t archive, CTextBuffer& path) const {
  if (archive < 0 || archive >= m_opened.load(std::memory_order_acquire)) return false;
  path = node(archive).path();
  return true;
}

void CArchiveManager::entriesOf(int32_t archive, std::vector<Location>& found) const {
  if (archive < 0 || archive >= m_opened.load(std::memory_order_acquire)) return;
  const int32_t count = node(archive).reader().entryCount();
  // Version 0: entries are listed under their stored names.
  for (int32_t entry = 0; entry < count; ++entry) found.push_back(Location{archive, entry, 0});
}

bool CArchiveManager::isValid(const Location& where) const {
  return where.archive >= 0 && where.archive < m_opened.load(std::memory_order_acquire) && where.entry >= 0 &&
         where.entry < node(where.archive).reader().entryCount();
}

uint64_t CArchiveManager::size(const Location& where) const {
  return node(where.archive).reader().uncompressedSize(where.entry);
}

CZipReader::Facts CArchiveManager::facts(const Location& where) const {
  return node(where.archive).reader().facts(where.entry);
}

bool CArchiveManager::read(const Location& where, uint8_t* destination, std::string& failure) const {
  try {
    node(where.archive).reader().readEntry(where.entry, destination);
    return true;
  } catch (const CZipError& error) {
    failure = error.what();
    return false;
  }
}

bool CArchiveManager::readWhole(const Location& where, std::vector<uint8_t>& bytes, std::string& failure) const {
  // Rejected before resizing, since readWhole refuses sizes above INT32_MAX.
  if (size(where) > uint64_t(INT32_MAX)) {
    failure = std::string(pathOf(where).c_str()) + " is 2 GiB or larger, more than is read whole";
    return false;
  }
  bytes.resize(size_t(size(where)));
  return read(where, bytes.data(), failure);
}

bool CArchiveManager::bytesInPlace(const Location& where, const uint8_t*& bytes, std::string& failure) const {
  try {
    bytes = node(where.archive).reader().bytesInPlace(where.entry);
    return true;
  } catch (const CZipError& error) {
    failure = error.what();
    return false;
  }
}

CTextBuffer CArchiveManager::pathOf(const Location& where) const {
  const CArchiveNode& archive = node(where.archive);
  CTextBuffer path(archive.path());
  // '!' goes only between a nested archive's path and the entry name; the root's entries keep
  // their bare names.
  if (!path.empty()) path.append('!');
  const CSpan<char> stored = archive.reader().entryName(where.entry);
  // A versioned entry goes by the name it stands in for.
  int32_t skip = 0;
  if (where.version > 0) {
    // Skips through the third '/': "META-INF/versions/11/a/B.class" gives skip 21 and the name
    // "a/B.class".
    for (int slashes = 0; skip < stored.length() && slashes < 3; ++skip) {
      if (stored.data()[skip] == '/') ++slashes;
    }
  }
  path.append(stored.data() + skip, stored.length() - skip);
  return path;
}

int32_t CArchiveManager::entryCount() const {
  return m_opened.load(std::memory_order_acquire) > 0 ? node(0).reader().entryCount() : 0;
}

int32_t CArchiveManager::nestedCount() const {
  return m_opened.load(std::memory_order_acquire) > 0 ? node(0).nestedCount() : 0;
}

CSpan<char> CArchiveManager::nestedName(int32_t slot) const {
  // No open check is made here; the manager must be open and slot below nestedCount().
  const CEntryIndex::Pair& entry = node(0).nestedEntry(slot);
  return CSpan<char>(entry.name, int32_t(entry.length));
}

CSpan<uint8_t> CArchiveManager::directory() const {
  return m_opened.load(std::memory_order_acquire) > 0 ? node(0).reader().directory() : CSpan<uint8_t>();
}

CArchiveEnd CArchiveManager::end() const {
  return m_opened.load(std::memory_order_acquire) > 0 ? node(0).reader().end() : CArchiveEnd();
}

std::string_view CArchiveManager::comment() const {
  if (m_opened.load(std::memory_order_acquire) == 0) return std::string_view();
  const CSpan<char> comment = node(0).reader().comment();
  return std::string_view(comment.data(), size_t(comment.length()));
}

}  // namespace qov
