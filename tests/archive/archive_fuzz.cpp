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
  const uint64_t size = reader.uncompressedSize(i);
  if (size <= kMaxWholeRead) {
    std::vector<uint8_t> whole(static_cast<size_t>(size));
    try {
      reader.readEntry(i, whole.data());
    } catch (const CZipError&) {
    }
  }
  try {
    reader.bytesInPlace(i);
  } catch (const CZipError&) {
  }
}

void lookUp(CArchiveManager& manager, const CTextBuffer& name) {
  for (const auto match : {CArchiveManager::Match::Exact, CArchiveManager::Match::OrDirectory}) {
    std::vector<CArchiveManager::Location> all;
    manager.locateAll(name, match, all);
    CArchiveManager::Location where;
    if (!manager.locate(name, match, where)) continue;
    manager.pathOf(where);
    if (manager.locateManifest(where.archive, where)) manager.pathOf(where);
    if (manager.size(where) > kMaxWholeRead) continue;
    std::vector<uint8_t> bytes;
    std::string failure;
    if (!manager.readWhole(where, bytes, failure) && failure.empty()) std::abort();  // a refusal names its reason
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
  manager.setRelease(17);
  std::string failure;
  if (!manager.openMemory(block, int32_t(size), failure) && failure.empty()) std::abort();  // a refusal names its reason
  for (const CTextBuffer& name : names) lookUp(manager, name);
  const size_t few = names.size() < 8 ? names.size() : 8;
  for (size_t i = 0; i < few; ++i) {
    for (size_t j = 0; j < few; ++j) lookUp(manager, concat(concat(names[i], "!"), names[j]));
  }
  lookUp(manager, CTextBuffer("!"));
  return 0;
}
