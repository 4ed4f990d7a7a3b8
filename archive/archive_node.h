// One archive of a package's tree: the executable's own archive, or one
// nested in another. Everything but the tree's bookkeeping is set while the
// archive is opened and only read afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/entry_index.h"
#include "archive/zip_reader.h"
#include "base/buffer.h"
#include "base/text_buffer.h"

namespace qov {

class CArchiveNode {
public:
  // depth: how many levels of nested archives below this one are opened.
  // path: the names of the nested archives that lead here, joined by "!";
  // empty for the executable's own archive.
  CArchiveNode(int32_t number, int32_t depth, CTextBuffer path);
  CArchiveNode(const CArchiveNode&) = delete;
  CArchiveNode& operator=(const CArchiveNode&) = delete;

  // Opens the archive at the end of the file at path, reading as much of
  // it as scope says. Throws CZipError.
  void openFile(const char* path, CZipReader::Scope scope);
  // Reads the entries of an archive opened for its end only, as opening it
  // for its entries would have. Throws CZipError.
  // nestedInStoredOrder: the nested archives are searched in the order the
  // archive stores them rather than by name (see nestedCount).
  void readEntries(bool nestedInStoredOrder);
  // Opens the archive in a heap block (std::malloc), which the node takes over. Throws CZipError.
  void openBlock(uint8_t* block, size_t size);

  // Opens nested archive slot as a node of its own: read where it lies when
  // stored, inflated into a block of its own otherwise. A multi-release jar
  // serves its versioned entries for release (9 and up). Null, with the
  // reason in failure, when the entry is empty or holds no readable archive.
  std::unique_ptr<CArchiveNode> openNested(int32_t slot, int32_t number, int32_t release,
                                           std::string& failure) const;

  int32_t number() const { return m_number; }  // position in the tree's search order
  int32_t depth() const { return m_depth; }
  const CTextBuffer& path() const { return m_path; }
  const CZipReader& reader() const { return m_reader; }
  const CEntryIndex& index() const { return m_index; }

  // The nested archives, in index order (shorter names first), or in the
  // order the archive stores them where readEntries was told so.
  int32_t nestedCount() const { return m_nested.length(); }
  const CEntryIndex::Pair& nestedEntry(int32_t slot) const { return m_index.at(m_nested[slot]); }
  // The slot of the first nested archive named name, or -1.
  int32_t nestedSlot(const char* name, int32_t length) const;

  // The tree's bookkeeping, written by the one thread that opens archives:
  // the node number of each nested archive in turn (-1 when it could not be
  // opened), then, once all of them and their own nested archives have
  // numbers, the number after the last of them.
  void setChildNumber(int32_t slot, int32_t number) {
    m_childNumbers[slot] = number;
    m_slotsDone.store(slot + 1, std::memory_order_release);
  }
  void finishSubtree(int32_t end) { m_subtreeEnd.store(end, std::memory_order_release); }
  // Whether the nested archive of slot has been opened or passed over; once
  // it has, its number may be read on any thread.
  bool childDecided(int32_t slot) const { return m_slotsDone.load(std::memory_order_acquire) > slot; }
  int32_t childNumber(int32_t slot) const { return m_childNumbers[slot]; }
  // -1 while the nested archives are still being opened.
  int32_t subtreeEnd() const { return m_subtreeEnd.load(std::memory_order_acquire); }

private:
  // Builds the index and finds the nested archives once the reader is open.
  void indexArchive(int32_t release);
  bool declaresMultiRelease() const;

  const int32_t m_number;
  const int32_t m_depth;
  const CTextBuffer m_path;
  CByteBuffer m_inflated;  // the bytes of a nested archive that had to be inflated
  CZipReader m_reader;
  CEntryIndex m_index;
  CIntArray m_nested;  // index positions of the nested archives, in search order
  bool m_nestedInStoredOrder = false;
  CIntArray m_childNumbers;
  std::atomic<int32_t> m_slotsDone{0};
  std::atomic<int32_t> m_subtreeEnd{-1};
};

}  // namespace qov
