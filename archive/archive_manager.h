// The archive at the end of the executable and the archives nested in it:
// answers the support class loader's questions, whether an entry of a name
// exists, where, and what its bytes are.
//
// Opening builds everything at once: the index of each archive, a child
// manager for every nested archive down to the depth given, and one index
// over the whole tree that the lookups search. From then on nothing changes,
// so any number of threads may look up and read entries at once, without a
// lock: every read has its own decompression state.
#pragma once

#include <jni.h>

#include <cstdint>

#include "archive/entry_index.h"
#include "archive/zip_reader.h"
#include "base/buffer.h"
#include "base/string_list.h"
#include "base/text_buffer.h"

namespace qov {

// The inherited buffer holds the bytes of a nested archive that had to be
// inflated; it stays empty for the executable's archive and for nested
// archives stored uncompressed, which are read where they lie.
class CArchiveManager : public CByteBuffer {
public:
  using FoundCallback = void (*)(void* context, const CTextBuffer& foundPath);

  // An entry found by locate, ready to be read.
  struct Location {
    const CZipReader* reader = nullptr;
    int32_t entry = -1;
    uint32_t size = 0;  // uncompressed

    // Reads the whole entry into destination (size bytes). False when it
    // cannot be read to the last byte with a matching CRC-32; destination
    // then holds nothing usable.
    bool read(uint8_t* destination) const;
  };

  // Nested archives are opened while depth is greater than 0, each one level less.
  explicit CArchiveManager(int32_t depth);
  ~CArchiveManager() override;
  CArchiveManager(const CArchiveManager&) = delete;
  CArchiveManager& operator=(const CArchiveManager&) = delete;

  // Opens the archive in the file at path with its nested archives. An
  // archive that cannot be opened leaves the manager empty: nothing is found.
  void open(const char* path);
  // The same over a whole archive in a heap block (std::malloc), which the
  // manager takes over.
  void openFromMemory(uint8_t* block, int32_t size);

  // Looks name up in this archive, then in the nested archives depth first,
  // in index order (shorter names first). "a.jar!rest" looks rest up in the
  // nested archive a.jar only. On a match foundPath becomes the entry's path
  // (prefix, the nested archives' names and the name as it reached that
  // archive, joined by "!"). Without a callback the first match ends the
  // search and the result is true; with one, every match is reported in
  // order and the result is false. foundPath is left alone when nothing matches.
  bool find(const CTextBuffer& name, CTextBuffer& foundPath, const CTextBuffer& prefix, FoundCallback callback,
            void* context) const;

  // The entry that find reports first for name: false when there is none.
  bool locate(const CTextBuffer& name, Location& where) const;

  // A new local reference to a Java byte array holding the whole entry that
  // locate finds, or null: no such entry, its bytes cannot be read, or the
  // array cannot be had (the runtime's OutOfMemoryError then stays pending).
  jbyteArray readEntryAsByteArray(JNIEnv* env, const CTextBuffer& name) const;

  void close();

private:
  // Opens the reader over bytes that stay put while this manager is open and
  // builds the indexes of this archive and its nested archives.
  void openArchive(const uint8_t* bytes, size_t size);
  void buildIndex();
  CArchiveManager* openNested(int32_t entry) const;
  // Numbers the archives of the tree depth first, in index order, and builds
  // the index over all of them. Done once, on the manager opened from outside.
  void buildTree();
  void addToTree(CArchiveManager& node, const CTextBuffer& path, CBuffer<const CEntryIndex*>& parts);
  // Calls visit(pair, name, length) for every entry that name matches in
  // node's part of the tree, in search order, until visit returns true.
  template <class Visit>
  bool visitMatches(const CArchiveManager& node, const char* name, int32_t length, Visit& visit) const;

  CStringList nestedNames;             // in index order
  CBuffer<CArchiveManager*> nested;    // one per name, null where the entry is empty or unreadable
  int32_t depth;
  CZipReader reader;
  CEntryIndex index;

  // This archive's number in the tree it was opened in, and the number after
  // the last of its descendants.
  int32_t firstArchive = 0;
  int32_t endArchive = 0;
  // Set on the manager opened from outside only.
  CEntryIndex treeIndex;
  CBuffer<const CZipReader*> readers;  // by archive number
  CStringList archivePaths;            // by archive number: the nested archives' names from here, joined by "!"
};

// The executable's archive, as the natives see it.
extern CArchiveManager& g_archiveManager;

}  // namespace qov
