// The archive at the end of the executable and the archives nested in it:
// answers the support class loader's questions, whether an entry of a name
// exists, where, and what its bytes are.
//
// Opening reads the executable's central directory only. A nested archive
// is opened when a lookup reaches it in the search order: the executable's
// own archive first, then its nested archives depth first, in index order
// (shorter names first). So the archives opened so far are always the first
// ones of that order, and a lookup that finds its name early never touches
// the rest. Archives are opened by one thread at a time; everything opened
// is published whole and never changes, so any number of threads look up
// and read entries at once without a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_node.h"
#include "archive/entry_index.h"
#include "base/buffer.h"
#include "base/text_buffer.h"

namespace qov {

class CArchiveManager {
public:
  // An entry found by a lookup. The archive is a number of the search order;
  // version is K when a multi-release jar's META-INF/versions/K/ entry
  // stands in for the name looked up.
  struct Location {
    int32_t archive = -1;
    int32_t entry = -1;
    int32_t version = 0;
  };

  // Whether a name also finds a directory entry of that name plus '/', as a
  // jar on the class path answers for resources.
  enum class Match { Exact, OrDirectory };

  // Nested archives are opened while depth is greater than 0, each one level less.
  explicit CArchiveManager(int32_t depth);
  ~CArchiveManager();
  CArchiveManager(const CArchiveManager&) = delete;
  CArchiveManager& operator=(const CArchiveManager&) = delete;

  // Opens the archive at the end of the file at path, reading as much of it
  // as scope says. False, with the reason in failure, when it holds no
  // archive that can be read; the manager then finds nothing. Opened for
  // its end only, it finds nothing either, but gives the archive's end,
  // directory and comment.
  [[nodiscard]] bool open(const char* path, CZipReader::Scope scope, std::string& failure);
  // Reads the entries of an archive opened for its end only, as opening it
  // for its entries would have; on the thread that opened it, before any
  // lookup. nestedInStoredOrder: its own nested archives are searched in the
  // order it stores them (the order the packager was given the jars in),
  // not by name. False, with the reason in failure, when they cannot be
  // read; the manager is then closed.
  [[nodiscard]] bool readEntries(std::string& failure, bool nestedInStoredOrder = false);
  // The same over a whole archive in a heap block (std::malloc), which the
  // manager takes over.
  [[nodiscard]] bool openMemory(uint8_t* block, int32_t size, std::string& failure);
  void close();

  // Nested multi-release jars serve their versioned entries for this Java
  // feature release (9 and up; 0 serves none). Takes effect for the
  // archives opened afterwards: set it before the first lookup.
  void setRelease(int32_t release);

  // The first entry of name in the search order ('/' or '\' between its
  // parts). "a.jar!rest" looks rest up in the nested archive a.jar only, and
  // in the archives nested in it.
  bool locate(const CSpan<char>& name, Match match, Location& found);
  // Every archive's entry of name, in search order; one entry an archive.
  void locateAll(const CSpan<char>& name, Match match, std::vector<Location>& found);
  // The entry META-INF/MANIFEST.MF of that archive itself.
  bool locateManifest(int32_t archive, Location& found) const;

  // The archives themselves, for those who look inside them: the number of
  // the archive that names lead to (nested archive names joined by '!'; 0
  // for none), or -1 when there is none.
  int32_t archiveNumber(const CSpan<char>& names);
  // Opens every archive of the search order and gives their count.
  int32_t archiveCount();
  // The names leading to an archive opened so far (empty for the
  // executable's own); false for any other number.
  bool archivePath(int32_t archive, CTextBuffer& path) const;
  // Every entry of an archive opened so far, as stored (versioned entries
  // under their own names).
  void entriesOf(int32_t archive, std::vector<Location>& found) const;

  // True for a location that a lookup of this manager gave.
  bool isValid(const Location& where) const;
  uint64_t size(const Location& where) const;
  CZipReader::Facts facts(const Location& where) const;
  // Reads the whole entry into destination (size bytes). False, with the
  // reason in failure (naming the entry), when it cannot be read to the
  // last byte with a matching CRC-32; destination then holds nothing usable.
  [[nodiscard]] bool read(const Location& where, uint8_t* destination, std::string& failure) const;
  // The whole entry into bytes; false, with the reason in failure and bytes
  // holding nothing usable, when it cannot be read or would take more than
  // 2 GiB.
  [[nodiscard]] bool readWhole(const Location& where, std::vector<uint8_t>& bytes, std::string& failure) const;
  // For a stored entry, bytes receives where it lies in the file, valid
  // until close; its CRC-32 is not checked. For an entry that would have to
  // be inflated, bytes receives null. False, with the reason in failure,
  // when the entry cannot be read.
  [[nodiscard]] bool bytesInPlace(const Location& where, const uint8_t*& bytes, std::string& failure) const;
  // The nested archives' names and the entry's name as looked up, joined by
  // "!": "libs/util.jar!org/example/app.properties".
  CTextBuffer pathOf(const Location& where) const;

  // What the trace reports of an open manager: the executable's own
  // archive's entries and nested archives, and how many archives are open.
  int32_t entryCount() const;
  int32_t nestedCount() const;
  // The name of the executable's own archive's nested archive in slot (0 to
  // nestedCount, in search order), opened or not.
  CSpan<char> nestedName(int32_t slot) const;
  // Where the executable's own archive ends (empty when none is open).
  CArchiveEnd end() const;
  // The executable's own archive's comment (empty when none is open).
  std::string_view comment() const;
  // The executable's own archive's central directory, end record and
  // comment (empty when none is open).
  CSpan<uint8_t> directory() const;
  int32_t openedCount() const { return m_opened.load(std::memory_order_acquire); }

private:
  // Numbered archives, by number. Readers index it while the opener adds to
  // it, so its storage never moves: fixed chunks, allocated as needed.
  class CNodeTable {
  public:
    static constexpr int32_t kChunkSize = 256;
    static constexpr int32_t kMaxChunks = 4096;
    const CArchiveNode& operator[](int32_t number) const { return *m_chunks[number / kChunkSize][number % kChunkSize]; }
    CArchiveNode& operator[](int32_t number) { return *m_chunks[number / kChunkSize][number % kChunkSize]; }
    bool full(int32_t count) const { return count >= kChunkSize * kMaxChunks; }
    void put(int32_t number, std::unique_ptr<CArchiveNode> node);
    void clear();

  private:
    std::unique_ptr<std::unique_ptr<CArchiveNode>[]> m_chunks[kMaxChunks];
  };

  // One index over the archives [0, archives), so a lookup that passes many
  // of them costs one search.
  struct CMergedIndex {
    CEntryIndex index;
    int32_t archives = 0;
  };

  struct Frame {
    CArchiveNode* node;
    int32_t nextSlot;
  };

  void start(std::unique_ptr<CArchiveNode> root);
  // Starts the walk of the root's nested archives; with m_opening held.
  void walkFrom(CArchiveNode& root);
  const CArchiveNode& node(int32_t number) const { return m_nodes[number]; }
  // Opens the next archive of the search order unless another thread has
  // done so since opened was read. False when none is left.
  bool openNext(int32_t opened);
  bool openNextLocked();
  void mergeIfWorthIt();
  void openAll();
  // The node a path of nested archive names leads to, with everything
  // below it opened; null when there is none.
  const CArchiveNode* descend(const char* names, int32_t length);
  // The first match of name in the archives [from, to), searched one by one.
  bool locateIn(int32_t from, int32_t to, const CSpan<char>& name, Match match, Location& found) const;

  const int32_t m_depth;
  CNodeTable m_nodes;
  std::atomic<int32_t> m_opened{0};
  std::atomic<const CMergedIndex*> m_merged{nullptr};

  // Owned by the thread that holds m_opening.
  std::mutex m_opening;
  int32_t m_release = 0;
  std::vector<Frame> m_pending;  // the archives whose nested archives are being opened, outermost first
  std::vector<std::unique_ptr<CMergedIndex>> m_mergedIndexes;  // kept until close: a reader may still use one
};

}  // namespace qov
