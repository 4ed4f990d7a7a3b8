#include "archive/archive_end.h"

#include "archive/zip_format.h"
#include "base/little_endian.h"

namespace qov {
namespace {

constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr int kSecurityDirectory = 4;
// Signers put the table at an offset that is a multiple of 8.
constexpr size_t kMaxTablePadding = 7;

// The certificate table of a PE image, when its security directory names
// one that ends the file. (That directory holds a file offset, not an
// address in the loaded image.)
bool findCertificateTable(const uint8_t* bytes, size_t size, CArchiveEnd& end) {
  if (size < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
  const uint64_t header = readU32(bytes + 0x3C);
  const uint64_t optional = header + 24;  // behind the signature and the 20-byte file header
  if (optional + 2 > size || readU32(bytes + header) != kPeSignature) return false;
  const uint16_t magic = readU16(bytes + optional);
  const uint64_t countField = magic == kPe32Magic ? 92 : magic == kPe32PlusMagic ? 108 : 0;
  if (countField == 0 || optional + countField + 4 > size) return false;
  const uint64_t entry = optional + countField + 4 + uint64_t(kSecurityDirectory) * 8;
  if (readU32(bytes + optional + countField) <= uint32_t(kSecurityDirectory) || entry + 8 > size) return false;
  const uint64_t offset = readU32(bytes + entry);
  const uint32_t tableSize = readU32(bytes + entry + 4);
  if (tableSize == 0 || offset + tableSize != size) return false;
  end.certificateTable = offset;
  end.certificateTableSize = tableSize;
  return true;
}

bool allZero(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace

CArchiveEnd findArchiveEnd(const uint8_t* bytes, size_t size) {
  CArchiveEnd end;
  const size_t archiveEnd = findCertificateTable(bytes, size, end) ? size_t(end.certificateTable) : size;
  const size_t padding = end.certificateTableSize ? kMaxTablePadding : 0;
  if (archiveEnd < size_t(zip::kEndRecordSize)) return end;
  const size_t reach = size_t(zip::kEndRecordSearchSize) + padding;
  const size_t lowest = archiveEnd > reach ? archiveEnd - reach : 0;
  // The last record whose comment reaches the end wins: a signature inside
  // a comment is text of that comment.
  for (size_t at = archiveEnd - size_t(zip::kEndRecordSize) + 1; at-- > lowest;) {
    if (readU32(bytes + at) != zip::kEndRecordSignature) continue;
    const uint16_t commentLength = readU16(bytes + at + 20);
    const size_t commentEnd = at + size_t(zip::kEndRecordSize) + commentLength;
    if (commentEnd <= archiveEnd && archiveEnd - commentEnd <= padding &&
        allZero(bytes + commentEnd, archiveEnd - commentEnd)) {
      end.record = int64_t(at);
      end.commentLength = commentLength;
      end.trailingBytes = false;
      return end;
    }
    end.trailingBytes = true;
  }
  return end;
}

}  // namespace qov
