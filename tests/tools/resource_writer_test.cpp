/*
 * Tests addResources on a hand-built PE32+ image. A new resource section must hold the old string
 * table plus icons, a group icon, version and manifest, while the old data stays put and the
 * trailing symbol table moves behind the new data. Further tests check that the manifest is
 * replaced, and that damaged or truncated images throw a CPackError starting with the image name.
 * The last test covers readNumericVersion. Each damage case differs from smallImage() in one
 * written field.
 */
#include "tools/resource_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/little_endian.h"
#include "tools/pack_error.h"
#include "tools/pe_image.h"
#include "tools/resource_tree.h"
#include "tools/version_resource.h"

namespace qov {
namespace {


// Where the small image keeps what the tests change.
constexpr size_t kPe = 0x80;
// The optional header follows the 4-byte signature and the 20-byte file header.
constexpr size_t kOptional = kPe + 24;
constexpr size_t kDirectories = kOptional + 112;
// 240 bytes of PE32+ optional header: 112 fixed bytes, then 16 directories of 8 bytes (address,
// size).
constexpr size_t kSections = kOptional + 240;
constexpr size_t kResources = 0x600;  // file offset of .rsrc; its address is 0x2000
constexpr size_t kSymbols = 0x800;
// Two counted UTF-16 strings, "A" and "BC", each led by its length in units: 10 bytes.
const uint8_t kStrings[] = {1, 0, 'A', 0, 2, 0, 'B', 0, 'C', 0};

// A PE32+ image laid out as MinGW lays one out: headers, a code section, a
// resource section holding one string table block in US English, and a
// symbol table behind the sections' data.
std::vector<uint8_t> smallImage() {
  std::vector<uint8_t> image(kSymbols + 18);
  uint8_t* p = image.data();
  p[0] = 'M', p[1] = 'Z';
  writeU32(p + 0x3C, kPe);
  std::memcpy(p + kPe, "PE\0\0", 4);
  // File header: x86-64, two sections, a symbol table at kSymbols with one symbol, and a 240-byte
  // optional header.
  writeU16(p + kPe + 4, 0x8664);
  writeU16(p + kPe + 6, 2);
  writeU32(p + kPe + 12, kSymbols);
  writeU32(p + kPe + 16, 1);
  writeU16(p + kPe + 20, 240);
  writeU16(p + kOptional, 0x20B);
  writeU32(p + kOptional + 8, 0x400);    // SizeOfInitializedData
  writeU32(p + kOptional + 32, 0x1000);  // SectionAlignment
  writeU32(p + kOptional + 36, 0x200);   // FileAlignment
  writeU32(p + kOptional + 56, 0x3000);  // SizeOfImage
  writeU32(p + kOptional + 60, 0x400);   // SizeOfHeaders
  writeU32(p + kOptional + 108, 16);
  // Directory 2 (resources) spans the tables and data entry (0x58 bytes) plus the strings.
  writeU32(p + kDirectories + 2 * 8, 0x2000);
  writeU32(p + kDirectories + 2 * 8 + 4, 0x58 + sizeof kStrings);
  const struct {
    const char* name;
    uint32_t address, rawOffset, characteristics;
  } sections[] = {{".text", 0x1000, 0x400, 0x60000020}, {".rsrc", 0x2000, kResources, 0xC0000040}};
  for (size_t i = 0; i < 2; ++i) {
    uint8_t* h = p + kSections + 40 * i;
    std::memcpy(h, sections[i].name, std::strlen(sections[i].name));
    // Both sections have virtual size 0x100 and 0x200 raw bytes, so .rsrc's data ends at 0x800,
    // where the symbols begin.
    writeU32(h + 8, 0x100);
    writeU32(h + 12, sections[i].address);
    writeU32(h + 16, 0x200);
    writeU32(h + 20, sections[i].rawOffset);
    writeU32(h + 36, sections[i].characteristics);
  }
  // Root (type 6), name 1 and language 1033 tables, the data entry, the data.
  uint8_t* r = p + kResources;
  // Three one-entry tables of 0x18 bytes (16-byte header, one 8-byte entry) at 0, 0x18 and 0x30;
  // the high bit marks a subtable offset, and the last entry points at the data entry at 0x48.
  const uint32_t entries[][2] = {{6, 0x80000018}, {1, 0x80000030}, {1033, 0x48}};
  for (size_t level = 0; level < 3; ++level) {
    writeU16(r + 0x18 * level + 14, 1);
    writeU32(r + 0x18 * level + 16, entries[level][0]);
    writeU32(r + 0x18 * level + 20, entries[level][1]);
  }
  // The data's RVA is 0x2000 + 0x58, which falls at file offset 0x600 + 0x58.
  writeU32(r + 0x48, 0x2058);
  writeU32(r + 0x4C, sizeof kStrings);
  std::memcpy(r + 0x58, kStrings, sizeof kStrings);
  std::memcpy(p + kSymbols, "symbols and names", 18);
  // The checksum is computed last, once every other field is written.
  writeU32(p + kOptional + 64, CPeImage::checksum(image, kOptional + 64));
  return image;
}

std::vector<CIconImage> twoImages() {
  std::vector<uint8_t> bitmap(40 + 16 * 16 * 4 + 64);
  writeU32(bitmap.data(), 40);
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
  return {CIconImage{16, 16, 0, 1, 32, bitmap}, CIconImage{0, 0, 0, 1, 32, png}};
}

// The image name "image" is what every error message must begin with.
std::vector<uint8_t> addTo(const std::vector<uint8_t>& image, const std::string& manifest = "<assembly/>") {
  return addResources(image.data(), image.size(), "image", twoImages(), {{"FileVersion", "1.2.3"}}, manifest);
}

TEST(ResourceWriter, AddsAnIconAndVersionBesideTheStringTable) {
  const std::vector<uint8_t> original = smallImage();
  const std::vector<uint8_t> added = addTo(original);
  const CPeImage image(added.data(), added.size(), "result");

  // The old .rsrc ends at 0x2100, which rounds up to 0x3000 under 0x1000 alignment; the new
  // section goes there and SizeOfImage grows from 0x3000 to 0x4000.
  EXPECT_EQ(image.directoryAddress(CPeImage::kResourceDirectory), 0x3000u);
  EXPECT_EQ(readU32(added.data() + kOptional + 56), 0x4000u) << "SizeOfImage";
  // The third section header (kSections + 80) is the new one; offset 16 in it is its raw size.
  EXPECT_EQ(readU32(added.data() + kOptional + 8), 0x400u + readU32(added.data() + kSections + 80 + 16))
      << "SizeOfInitializedData counts the new section's file data";
  EXPECT_EQ(readU32(added.data() + kOptional + 64), CPeImage::checksum(added, kOptional + 64));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(added.data() + kSections + 40)), ".rsrc0");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(added.data() + kSections + 80)), ".rsrc");
  EXPECT_EQ(readU32(added.data() + kSections + 80 + 20), kSymbols) << "the new data follows the sections'";
  const uint32_t symbols = readU32(added.data() + kPe + 12);
  ASSERT_EQ(added.size(), symbols + 18u);
  EXPECT_EQ(std::memcmp(added.data() + symbols, original.data() + kSymbols, 18), 0) << "the symbol table moved whole";
  EXPECT_EQ(std::memcmp(added.data() + 0x400, original.data() + 0x400, kSymbols - 0x400), 0)
      << "the sections' data stays where it was";

  const CResourceTree tree = CResourceTree::read(image);
  const auto& types = tree.types();
  // The kept string table plus icon, group icon, version and manifest.
  ASSERT_EQ(types.size(), 5u);
  const auto& strings = types.at(CResourceTree::id(6)).at(CResourceTree::id(1)).at(CResourceTree::id(1033));
  EXPECT_EQ(strings.bytes, std::vector<uint8_t>(std::begin(kStrings), std::end(kStrings)));
  EXPECT_EQ(types.at(CResourceTree::id(CResourceTree::kIcon)).size(), 2u);
  EXPECT_EQ(types.at(CResourceTree::id(CResourceTree::kGroupIcon)).size(), 1u);
  EXPECT_EQ(types.at(CResourceTree::id(CResourceTree::kVersion)).size(), 1u);
  EXPECT_EQ(addTo(original), added) << "the same inputs give the same bytes";
}

// A launcher that carries a manifest of its own (one for the process, one for
// a library loaded by name, in two languages) keeps only the packager's.
TEST(ResourceWriter, ReplacesTheImagesManifest) {
  // First a packager manifest is added; the tree is then given the launcher's own two manifests
  // and laid out again as a further .rsrc section.
  const std::vector<uint8_t> first = addTo(smallImage(), "<assembly>first</assembly>");
  const CPeImage firstImage(first.data(), first.size(), "first");
  CResourceTree tree = CResourceTree::read(firstImage);
  CResourceTree::Names own;
  own[CResourceTree::id(1)][CResourceTree::id(CResourceTree::kLanguageNeutral)].bytes = {'o', 'l', 'd'};
  own[CResourceTree::id(2)][CResourceTree::id(CResourceTree::kEnglishUs)].bytes = {'d', 'l', 'l'};
  tree.replaceType(CResourceTree::kManifest, own);
  // The image as a linker would give it: the resources with both manifests in place.
  CPeImage withOwn(first.data(), first.size(), "launcher");
  withOwn.appendSection(".rsrc", tree.layOut(withOwn.nextSectionAddress()), CPeImage::kResourceDirectory);

  // Adding again must leave only name 1 in US English, holding the new text.
  const std::vector<uint8_t> second = addTo(withOwn.bytes(), "<assembly>second</assembly>");
  const CPeImage secondImage(second.data(), second.size(), "second");
  const CResourceTree secondTree = CResourceTree::read(secondImage);
  const auto& manifests = secondTree.types().at(CResourceTree::id(CResourceTree::kManifest));
  ASSERT_EQ(manifests.size(), 1u);
  const auto& languages = manifests.at(CResourceTree::id(1));
  ASSERT_EQ(languages.size(), 1u);
  const std::string text(languages.begin()->second.bytes.begin(), languages.begin()->second.bytes.end());
  EXPECT_EQ(languages.begin()->first.id, CResourceTree::kEnglishUs);
  EXPECT_EQ(text, "<assembly>second</assembly>");
}

// Every way the image can mislead the reader ends in an error naming it,
// never in a read outside the file (the sanitizer build checks that).
TEST(ResourceWriter, RefusesDamagedImages) {
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    const char* message;
  };
  // Each case writes one 32-bit value into a fresh image: for example, SizeOfHeaders set to the
  // end of the two section headers leaves no room for a third, and 0x80000000 makes the second
  // table point back at the root.
  const Case cases[] = {
      {"no MZ", 0, 0, "no MZ header"},
      {"PE header beyond the file", 0x3C, 0x7FFFFFF0, "no PE header"},
      {"unknown optional header", kOptional, 0x30B, "unknown optional header"},
      {"data directory beyond the optional header", kOptional + 108, 17, "data directory"},
      {"file alignment not a power of two", kOptional + 36, 0x300, "alignment"},
      {"section data beyond the file", kSections + 20, 0x7FFF0000, "outside the file"},
      {"no room for another section header", kOptional + 60, kSections + 80, "no room"},
      {"signed", kDirectories + 4 * 8, 0x1000, "signed"},
      {"resources outside the sections", kDirectories + 2 * 8, 0x2F00, "outside the sections"},
      {"table offset beyond the directory", kResources + 20, 0x80000F00, "beyond its end"},
      {"a table reached twice", kResources + 0x18 + 20, 0x80000000, "reached twice"},
      {"a data entry where a table belongs", kResources + 20, 0x48, "where a table belongs"},
      {"a table where a data entry belongs", kResources + 0x30 + 20, 0x80000018, "where a data entry belongs"},
      {"a name beyond the directory", kResources + 16, 0x80000FFE, "name beyond"},
      {"data outside the sections", kResources + 0x48, 0x5000, "outside the sections"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = smallImage();
    writeU32(image.data() + c.offset, c.value);
    try {
      addTo(image);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CPackError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
      EXPECT_EQ(std::string(error.what()).rfind("image", 0), 0u) << c.what << ": " << error.what();
    }
  }
  const std::vector<uint8_t> image = smallImage();
  // Every cut before the symbol table must throw, from the empty file through the headers and the
  // sections' data.
  for (size_t size = 0; size < kSymbols; ++size) {
    EXPECT_THROW(addResources(image.data(), size, "image", twoImages(), {}, "<assembly/>"), CPackError)
        << "cut at " << size;
  }
}

TEST(VersionResource, ReadsNumericVersions) {
  struct Case {
    const char* text;
    bool numeric;
    uint16_t parts[4];
  };
  // Up to four dot-separated parts of at most 65535 each, with missing parts zero; empty parts,
  // trailing text, a fifth part and "000001" are refused.
  const Case cases[] = {
      {"1.2.3", true, {1, 2, 3, 0}},
      {"10.0.19041.1", true, {10, 0, 19041, 1}},
      {"65535", true, {65535, 0, 0, 0}},
      {"65536", false, {}},
      {"1.2.3.4.5", false, {}},
      {"1..2", false, {}},
      {"1.2.", false, {}},
      {"", false, {}},
      {"1.2-beta", false, {}},
      {"v1", false, {}},
      {"000001", false, {}},
  };
  for (const Case& c : cases) {
    // Prefilled with 9 so that any part the parser leaves unset shows up against the expected
    // zeros.
    uint16_t parts[4] = {9, 9, 9, 9};
    EXPECT_EQ(readNumericVersion(c.text, parts), c.numeric) << c.text;
    if (c.numeric) {
      EXPECT_EQ(std::vector<uint16_t>(parts, parts + 4), std::vector<uint16_t>(c.parts, c.parts + 4)) << c.text;
    }
  }
}

}  // namespace
}  // namespace qov
