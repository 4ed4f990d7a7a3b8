#include "tools/jar_directory.h"

#include "archive/zip_format.h"

namespace qov {

// The archive is found the way every reader of a package finds it: by the
// last end record within reach of the file's end, with the archive's start
// derived from the directory's size and offset.
bool CJarDirectory::read(const uint8_t* data, size_t size) {
  m_names.clear();
  if (size < size_t(zip::kEndRecordSize)) return false;
  const size_t lowest = size > size_t(zip::kEndRecordSearchSize) ? size - zip::kEndRecordSearchSize : 0;
  size_t end = size - zip::kEndRecordSize;
  while (zip::readU32(data + end) != zip::kEndRecordSignature) {
    if (end == lowest) return false;
    --end;
  }
  const uint8_t* record = data + end;
  const uint32_t count = zip::readU16(record + 10);
  const uint64_t directorySize = zip::readU32(record + 12);
  const uint64_t directoryOffset = zip::readU32(record + 16);
  if (directorySize + directoryOffset > end) return false;

  const uint8_t* p = data + (end - directorySize);
  const uint8_t* directoryEnd = data + end;
  for (uint32_t i = 0; i < count; ++i) {
    if (directoryEnd - p < zip::kCentralHeaderSize || zip::readU32(p) != zip::kCentralHeaderSignature) return false;
    const size_t nameLength = zip::readU16(p + 28);
    const size_t recordLength = zip::kCentralHeaderSize + nameLength + zip::readU16(p + 30) + zip::readU16(p + 32);
    if (size_t(directoryEnd - p) < recordLength) return false;
    m_names.emplace(reinterpret_cast<const char*>(p + zip::kCentralHeaderSize), nameLength);
    p += recordLength;
  }
  return true;
}

}  // namespace qov
