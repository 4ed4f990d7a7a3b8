// libFuzzer target: any bytes opened as an archive, by the reader and by the
// archive manager with its nested archives, and every entry read.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_manager.h"
#include "archive/zip_entry_stream.h"

namespace {

using namespace qov;

constexpr uint32_t kMaxWholeRead = 1u << 22;

void readEveryWay(const CZipReader& reader, int32_t i) {
  try {
    CZipEntryStream stream(reader, i);
    uint8_t piece[97];
    while (stream.read(piece, sizeof piece) > 0) {
    }
    stream.close();
  } catch (const CZipError&) {
  }
  const uint32_t size = reader.uncompressedSize(i);
  if (size <= kMaxWholeRead) {
    std::vector<uint8_t> whole(size);
    try {
      reader.readEntry(i, whole.data());
    } catch (const CZipError&) {
    }
  }
  try {
    reader.storedBytes(i);
  } catch (const CZipError&) {
  }
}

void ignoreFound(void*, const CTextBuffer&) {}

void lookUp(const CArchiveManager& manager, const CTextBuffer& name) {
  CTextBuffer found;
  const CTextBuffer prefix;
  manager.find(name, found, prefix, nullptr, nullptr);
  manager.find(name, found, prefix, ignoreFound, nullptr);
  CArchiveManager::Location where;
  if (manager.locate(name, where) && where.size <= kMaxWholeRead) {
    std::vector<uint8_t> bytes(where.size);
    where.read(bytes.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZipReader reader;
  try {
    reader.openMemory(data, size);
  } catch (const CZipError&) {
  }
  std::vector<CTextBuffer> names;
  for (int32_t i = 0; i < reader.entryCount(); ++i) {
    names.emplace_back(reader.entryName(i));
    readEveryWay(reader, i);
  }

  // The manager takes a heap copy over; a few names are also asked for
  // inside each other, as if nested.
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(block, data, size);
  CArchiveManager manager(2);
  manager.openFromMemory(block, int32_t(size));
  for (const CTextBuffer& name : names) lookUp(manager, name);
  const size_t few = names.size() < 8 ? names.size() : 8;
  for (size_t i = 0; i < few; ++i) {
    for (size_t j = 0; j < few; ++j) lookUp(manager, concat(concat(names[i], "!"), names[j]));
  }
  lookUp(manager, CTextBuffer("!"));
  return 0;
}
