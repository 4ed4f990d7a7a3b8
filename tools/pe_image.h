// A Windows program image (PE32 or PE32+) as the packager extends it: the
// headers read and checked against the file, data found by its address in
// the loaded image, and one more section appended behind the others. No
// section, header or address of the original image moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qov {

class CPeImage {
public:
  // Data directory entries the packager touches.
  static constexpr int kResourceDirectory = 2;

  // Copies the image and checks its headers; throws CPackError, naming the
  // image by name, when it is no PE image or a header points outside it.
  CPeImage(const uint8_t* data, size_t size, const std::string& name);

  // Data directory entry index: where it points in the loaded image, and its
  // size; both 0 when the image has no such data.
  uint32_t directoryAddress(int index) const;
  uint32_t directorySize(int index) const;

  // The size bytes at address in the loaded image, all taken from the file
  // data of one section; throws CPackError when they are not.
  const uint8_t* at(uint32_t address, uint32_t size) const;

  // The machine type the image is built for (0x14C for x86, 0x8664 for x64).
  uint16_t machine() const;

  // The address the next appended section gets.
  uint32_t nextSectionAddress() const;

  // Appends a section of read-only initialized data, its file data right
  // behind the other sections' (a symbol table there moves behind it), points
  // data directory entry index at it and renames a section of the same name that the entry
  // pointed into before (it keeps its bytes, now unused). Keeps SizeOfImage,
  // SizeOfInitializedData and the checksum (when the image has one) true.
  // Throws CPackError when the headers have no room for another section.
  void appendSection(const char* name, const std::vector<uint8_t>& contents, int directory);

  // Takes the image's signature off: clears its security directory and cuts
  // the certificate table from the end of the file. False when it has none.
  bool removeSignature();

  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  const std::string& name() const { return m_name; }

  // The checksum as the image header defines it: 16-bit sums with carries
  // folded over the whole file, the checksum field counted as 0, plus the
  // file's length.
  static uint32_t checksum(const std::vector<uint8_t>& bytes, size_t checksumOffset);

private:
  struct Section {
    size_t header;  // offset of its section-table entry
    uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
  };

  uint8_t* optional(size_t offset) { return m_bytes.data() + m_optionalHeader + offset; }
  uint32_t optionalU32(size_t offset) const;
  size_t directoryEntry(int index) const;
  void readSections();

  std::vector<uint8_t> m_bytes;
  std::string m_name;
  size_t m_fileHeader = 0;  // the COFF header, after "PE\0\0"
  size_t m_optionalHeader = 0;
  size_t m_directories = 0;  // the data directory, inside the optional header
  uint32_t m_directoryCount = 0;
  size_t m_sectionTable = 0;
  uint32_t m_sizeOfHeaders = 0;
  uint32_t m_fileAlignment = 0;
  uint32_t m_sectionAlignment = 0;
  std::vector<Section> m_sections;
};

}  // namespace qov
