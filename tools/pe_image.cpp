/*
 * Parses a Windows PE32 or PE32+ image from a copy of its bytes and rejects it when the MZ and PE
 * headers, the optional header, the data directory, the alignments or the section table do not fit
 * the file. It keeps the offsets of those headers and a parsed section table. appendSection grows
 * the image by one section, inserted right after the last section's file data, and updates the
 * section table, the data directory, SizeOfImage, SizeOfInitializedData, a symbol table offset and
 * the checksum. It then rereads the sections so m_sections matches the new bytes. removeSignature
 * clears the security directory and truncates a trailing certificate table.
 */
#include "tools/pe_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/little_endian.h"
#include "tools/pack_error.h"

namespace qov {
namespace {

constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint32_t kInitializedReadOnlyData = 0x40000040;  // initialized data, readable
constexpr int kSecurityDirectory = 4;
constexpr int kDebugDirectory = 6;
constexpr uint32_t kDebugEntrySize = 28;

// Offsets in the optional header, the same in PE32 and PE32+.
constexpr size_t kSizeOfInitializedData = 8;
constexpr size_t kSectionAlignment = 32;
constexpr size_t kFileAlignment = 36;
constexpr size_t kSizeOfImage = 56;
constexpr size_t kSizeOfHeaders = 60;
constexpr size_t kCheckSum = 64;

bool isPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }
// Rounds up to a multiple of alignment: alignUp(1000, 512) is 1024, and an aligned value stays as
// it is; alignment is never 0 here because the constructor accepts only powers of two.
uint64_t alignUp(uint64_t v, uint32_t alignment) { return (v + alignment - 1) / alignment * alignment; }

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", unsigned(v));
  return text;
}

}  // namespace

CPeImage::CPeImage(const uint8_t* data, size_t size, const std::string& name)
    : m_bytes(data, data + size), m_name(name) {
  const auto fail = [&](const std::string& why) {
    throw CPackError(name + " is not a usable Windows program image: " + why);
  };
  // 64 bytes cover the MZ header, including the 4-byte field at 0x3C that holds the file offset of
  // the PE signature.
  if (size < 64 || data[0] != 'M' || data[1] != 'Z') fail("no MZ header");
  const uint64_t signature = readU32(data + 0x3C);
  // signature is 64-bit so signature + 24 cannot wrap; the 24 bytes are the 4-byte signature and
  // the 20-byte COFF header.
  if (signature + 24 > size || std::memcmp(data + signature, "PE\0\0", 4) != 0) fail("no PE header");
  m_fileHeader = size_t(signature) + 4;
  m_optionalHeader = m_fileHeader + 20;
  // The COFF header's field at 16 gives the optional header's size; the section table starts right
  // behind the optional header.
  const size_t optionalSize = readU16(data + m_fileHeader + 16);
  if (m_optionalHeader + optionalSize > size || optionalSize < 2) fail("the optional header is cut short");
  const uint16_t magic = readU16(data + m_optionalHeader);
  if (magic != kMagicPe32 && magic != kMagicPe32Plus) fail("unknown optional header");
  // The directory count sits at 92 in PE32 and at 108 in PE32+; the 8-byte directory entries start
  // right after it.
  const size_t countField = magic == kMagicPe32 ? 92 : 108;
  if (optionalSize < countField + 4) fail("the optional header is cut short");
  m_directories = m_optionalHeader + countField + 4;
  m_directoryCount = readU32(data + m_optionalHeader + countField);
  // Dividing instead of multiplying keeps a huge count from overflowing: a PE32 optional header of
  // 224 bytes has room for (224 - 96) / 8 = 16 entries.
  if (m_directoryCount > (optionalSize - countField - 4) / 8) fail("the data directory exceeds the optional header");

  m_sizeOfHeaders = optionalU32(kSizeOfHeaders);
  m_fileAlignment = optionalU32(kFileAlignment);
  m_sectionAlignment = optionalU32(kSectionAlignment);
  if (m_sizeOfHeaders > size) fail("SizeOfHeaders exceeds the file");
  // FileAlignment must be a power of two from 512 to 65536, and SectionAlignment a power of two no
  // smaller.
  if (!isPowerOfTwo(m_fileAlignment) || m_fileAlignment < 512 || m_fileAlignment > 65536 ||
      !isPowerOfTwo(m_sectionAlignment) || m_sectionAlignment < m_fileAlignment) {
    fail("bad alignment");
  }
  m_sectionTable = m_optionalHeader + optionalSize;
  readSections();
}

void CPeImage::readSections() {
  const size_t count = readU16(m_bytes.data() + m_fileHeader + 2);
  // Each section header is 40 bytes and all of them must lie within SizeOfHeaders, which the
  // constructor has already checked against the file size.
  if (m_sectionTable + count * kSectionHeaderSize > m_sizeOfHeaders) {
    throw CPackError(m_name + " is not a usable Windows program image: the section table exceeds the headers");
  }
  m_sections.clear();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* h = m_bytes.data() + m_sectionTable + i * kSectionHeaderSize;
    const Section s{size_t(h - m_bytes.data()), readU32(h + 8), readU32(h + 12), readU32(h + 16), readU32(h + 20)};
    // A section without file data skips the range check; one with file data must end inside the
    // file.
    if (s.rawSize && uint64_t(s.rawOffset) + s.rawSize > m_bytes.size()) {
      throw CPackError(m_name + " is not a usable Windows program image: a section's data lies outside the file");
    }
    m_sections.push_back(s);
  }
}

uint32_t CPeImage::optionalU32(size_t offset) const { return readU32(m_bytes.data() + m_optionalHeader + offset); }

size_t CPeImage::directoryEntry(int index) const {
  // The cast makes a negative index fail the bound as well.
  if (uint32_t(index) >= m_directoryCount) {
    throw CPackError(m_name + " has no data directory entry " + std::to_string(index));
  }
  return m_directories + size_t(index) * 8;
}

uint32_t CPeImage::directoryAddress(int index) const {
  // Indices past the count, negative ones included through the cast, give 0 instead of throwing.
  return uint32_t(index) < m_directoryCount ? readU32(m_bytes.data() + directoryEntry(index)) : 0;
}

uint32_t CPeImage::directorySize(int index) const {
  return uint32_t(index) < m_directoryCount ? readU32(m_bytes.data() + directoryEntry(index) + 4) : 0;
}

const uint8_t* CPeImage::at(uint32_t address, uint32_t size) const {
  for (const Section& s : m_sections) {
    // offset is 64-bit so offset + size cannot wrap; only file data counts, so bytes in a
    // section's zero-filled tail beyond rawSize are not found.
    const uint64_t offset = uint64_t(address) - s.virtualAddress;
    if (address >= s.virtualAddress && offset + size <= s.rawSize) return m_bytes.data() + s.rawOffset + offset;
  }
  throw CPackError(m_name + ": data at address " + hex(address) + " lies outside the sections' file data");
}

uint16_t CPeImage::machine() const { return readU16(m_bytes.data() + m_fileHeader); }

uint32_t CPeImage::nextSectionAddress() const {
  uint64_t end = m_sizeOfHeaders;
  for (const Section& s : m_sections) {
    // A section reaches max(virtualSize, rawSize) past its address: one at 0x3000 with sizes
    // 0x1200 and 0x1400 ends at 0x4400, which a SectionAlignment of 0x1000 rounds up to 0x5000.
    end = std::max(end, uint64_t(s.virtualAddress) + std::max(s.virtualSize, s.rawSize));
  }
  end = alignUp(end, m_sectionAlignment);
  if (end > 0xFFFFFFFFu) throw CPackError(m_name + " has no address left for another section");
  return uint32_t(end);
}

void CPeImage::appendSection(const char* name, const std::vector<uint8_t>& contents, int directory) {
  // Signed images carry their signature behind the sections; adding to them would break it.
  if (directoryAddress(kSecurityDirectory) != 0) {
    throw CPackError(m_name + " is signed; resources can only be added before signing");
  }
  const size_t entry = directoryEntry(directory);
  const size_t header = m_sectionTable + m_sections.size() * kSectionHeaderSize;
  // The slot for the new header must lie within SizeOfHeaders, be all zero and overlap no
  // section's file data.
  const bool headerFree = header + kSectionHeaderSize <= m_sizeOfHeaders &&
                          std::all_of(m_bytes.begin() + header, m_bytes.begin() + header + kSectionHeaderSize,
                                      [](uint8_t b) { return b == 0; }) &&
                          std::none_of(m_sections.begin(), m_sections.end(), [&](const Section& s) {
                            return s.rawSize && s.rawOffset < header + kSectionHeaderSize;
                          });
  if (!headerFree) throw CPackError(m_name + " has no room in its headers for another section");

  const size_t nameLength = std::strlen(name);
  const uint32_t previous = directoryAddress(directory);
  for (const Section& s : m_sections) {
    uint8_t* sectionName = m_bytes.data() + s.header;
    // Tests whether the directory's current address falls inside this section's span.
    const bool holdsPrevious =
        previous >= s.virtualAddress && previous - s.virtualAddress < std::max(s.virtualSize, s.rawSize);
    if (holdsPrevious && nameLength < 8 && std::memcmp(sectionName, name, nameLength) == 0 &&
        sectionName[nameLength] == 0) {
      sectionName[nameLength] = '0';  // ".rsrc" becomes ".rsrc0": one section keeps the name, the one in use
    }
  }

  // The new data goes right behind the sections' data, so that file offsets
  // stay below addresses as readers expect; what lay behind (the symbol
  // table of a MinGW image) moves behind it.
  uint64_t sectionsEnd = m_sizeOfHeaders;
  // sectionsEnd is the end of the furthest section file data, or SizeOfHeaders when no section has
  // any.
  for (const Section& s : m_sections) {
    if (s.rawSize) sectionsEnd = std::max(sectionsEnd, uint64_t(s.rawOffset) + s.rawSize);
  }
  const uint32_t address = nextSectionAddress();
  const uint64_t imageEnd = alignUp(uint64_t(address) + contents.size(), m_sectionAlignment);
  // With a FileAlignment of 0x200, a sectionsEnd of 0x2E10 gives rawOffset 0x3000, and 0x300 bytes
  // of contents give rawSize 0x400; shift is 0x3000 + 0x400 - 0x2E10 = 0x5F0 bytes inserted at
  // sectionsEnd.
  const uint64_t rawOffset = alignUp(sectionsEnd, m_fileAlignment);
  const uint64_t rawSize = alignUp(contents.size(), m_fileAlignment);
  const uint64_t shift = rawOffset + rawSize - sectionsEnd;
  // Empty contents are refused, as is a result whose image size or file size would pass 32 bits.
  if (contents.empty() || imageEnd > 0xFFFFFFFFu || m_bytes.size() + shift > 0xFFFFFFFFu) {
    throw CPackError(m_name + " cannot take a section of " + std::to_string(contents.size()) + " bytes");
  }
  const uint32_t debugSize = directorySize(kDebugDirectory);
  const uint8_t* debug = debugSize ? at(directoryAddress(kDebugDirectory), debugSize) : nullptr;
  // Each 28-byte debug entry holds at 24 the file offset of its data; data at or past sectionsEnd
  // would move with the insertion while its entry would not, so such images are refused.
  for (uint32_t i = 0; i + kDebugEntrySize <= debugSize; i += kDebugEntrySize) {
    if (readU32(debug + i + 24) >= sectionsEnd) throw CPackError(m_name + " has debug data behind its sections");
  }

  uint8_t* h = m_bytes.data() + header;
  std::memcpy(h, name, std::min<size_t>(nameLength, 8));
  writeU32(h + 8, uint32_t(contents.size()));
  writeU32(h + 12, address);
  writeU32(h + 16, uint32_t(rawSize));
  writeU32(h + 20, uint32_t(rawOffset));
  // The virtual size is the exact content size, while the raw size is rounded up to FileAlignment
  // and zero-filled.
  writeU32(h + 36, kInitializedReadOnlyData);
  writeU16(m_bytes.data() + m_fileHeader + 2, uint16_t(m_sections.size() + 1));
  const uint32_t symbolTable = readU32(m_bytes.data() + m_fileHeader + 8);
  // A symbol table at or past sectionsEnd moves by shift with the inserted bytes, so its offset is
  // moved with it.
  if (symbolTable >= sectionsEnd) writeU32(m_bytes.data() + m_fileHeader + 8, symbolTable + uint32_t(shift));
  writeU32(optional(kSizeOfImage), uint32_t(imageEnd));
  writeU32(optional(kSizeOfInitializedData), optionalU32(kSizeOfInitializedData) + uint32_t(rawSize));
  writeU32(m_bytes.data() + entry, address);
  writeU32(m_bytes.data() + entry + 4, uint32_t(contents.size()));

  // Holds zero padding up to rawOffset, then contents, then zeros up to rawSize.
  std::vector<uint8_t> data(size_t(rawOffset + rawSize - sectionsEnd), 0);
  std::copy(contents.begin(), contents.end(), data.begin() + (rawOffset - sectionsEnd));
  m_bytes.insert(m_bytes.begin() + ptrdiff_t(sectionsEnd), data.begin(), data.end());
  // The checksum is recomputed only when the image had one; a zero field stays zero.
  if (optionalU32(kCheckSum) != 0) writeU32(optional(kCheckSum), checksum(m_bytes, m_optionalHeader + kCheckSum));
  // Rereading makes m_sections include the new section, so a later append places its data behind
  // it.
  readSections();
}

bool CPeImage::removeSignature() {
  // The security directory holds a file offset, not an address.
  const uint32_t offset = directoryAddress(kSecurityDirectory);
  const uint32_t size = directorySize(kSecurityDirectory);
  if (offset == 0 && size == 0) return false;
  // The certificate table is cut only when it ends the file; otherwise only the directory entry is
  // cleared.
  if (uint64_t(offset) + size == m_bytes.size()) m_bytes.resize(offset);
  const size_t entry = directoryEntry(kSecurityDirectory);
  writeU32(m_bytes.data() + entry, 0);
  writeU32(m_bytes.data() + entry + 4, 0);
  if (optionalU32(kCheckSum) != 0) writeU32(optional(kCheckSum), checksum(m_bytes, m_optionalHeader + kCheckSum));
  return true;
}

uint32_t CPeImage::checksum(const std::vector<uint8_t>& bytes, size_t checksumOffset) {
  const auto byteAt = [&](size_t i) -> uint32_t {
    // The four checksum bytes count as zero, and the byte past the end of an odd-length file
    // counts as zero.
    const bool inField = i >= checksumOffset && i - checksumOffset < 4;
    return i < bytes.size() && !inField ? bytes[i] : 0;
  };
  uint64_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    // Bytes are summed as little-endian 16-bit words, and each carry above 16 bits is folded back
    // at once.
    sum += byteAt(i) | byteAt(i + 1) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  // One more fold catches a carry from the last addition; the file length is then added to the
  // 16-bit result.
  sum = (sum & 0xFFFF) + (sum >> 16);
  return uint32_t(sum + bytes.size());
}

}  // namespace qov
