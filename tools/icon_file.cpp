/*
 * Reads an icon file through a memory mapping, checks its header, its directory and each image's
 * bytes, and copies every image out as a CIconImage. iconGroup then turns those images back into
 * the group resource's directory. That directory has the same layout as the file's, except that
 * each entry is 14 bytes and ends in a resource id instead of a file offset. The ids run from
 * firstId in the order of the vector, so the images must be stored as icon resources under those
 * ids in that same order.
 */
#include "tools/icon_file.h"

#include <cstring>

#include "base/little_endian.h"
#include "platform/file.h"
#include "tools/image_format.h"
#include "tools/pack_error.h"

namespace qov {
namespace {

constexpr size_t kHeaderSize = 6;       // reserved, type, count
constexpr size_t kFileEntrySize = 16;   // ends in the image's offset in the file
constexpr size_t kGroupEntrySize = 14;  // ends in the image's resource id
constexpr uint16_t kTypeIcon = 1;
constexpr uint32_t kBitmapInfoHeaderSize = 40;

bool isBitmapOrPng(const uint8_t* p, uint32_t size) {
  const char* format = imageFormat(p, size);
  if (format && std::strcmp(format, "png") == 0) return true;
  // An uncompressed icon image starts with a BITMAPINFOHEADER, whose first field holds its own
  // size, 40.
  return size >= kBitmapInfoHeaderSize && readU32(p) == kBitmapInfoHeaderSize;
}

}  // namespace

std::vector<CIconImage> readIconFile(const std::string& path) {
  platform::CFileMapping mapping;
  if (!mapping.open(path.c_str())) throw CPackError("cannot read " + path);
  const uint8_t* file = mapping.data();
  const size_t fileSize = mapping.size();
  const auto fail = [&](const std::string& why) { throw CPackError(path + " is not an icon file: " + why); };

  if (fileSize < kHeaderSize || readU16(file) != 0 || readU16(file + 2) != kTypeIcon) {
    fail("no icon header");
  }
  const size_t count = readU16(file + 4);
  if (count == 0) fail("it holds no image");
  if (kHeaderSize + count * kFileEntrySize > fileSize) fail("its directory is cut short");

  std::vector<CIconImage> images;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = file + kHeaderSize + i * kFileEntrySize;
    const uint32_t size = readU32(e + 8);
    // Widened to 64 bits so that offset + size cannot wrap: offset 0xFFFFFFF0 with size 0x20 would
    // wrap to 0x10 in 32 bits and pass.
    const uint64_t offset = readU32(e + 12);
    const std::string which = "image " + std::to_string(i + 1);
    if (size == 0 || offset + size > fileSize) fail(which + " lies outside the file");
    // Image bytes must start after the header and the whole directory: with 2 images, at 6 + 2 *
    // 16 = 38 or later.
    if (offset < kHeaderSize + count * kFileEntrySize) fail(which + " overlaps the directory");
    if (!isBitmapOrPng(file + offset, size)) fail(which + " is neither a bitmap nor a PNG image");
    images.push_back(CIconImage{e[0], e[1], e[2], readU16(e + 4), readU16(e + 6),
                                std::vector<uint8_t>(file + offset, file + offset + size)});
  }
  return images;
}

std::vector<uint8_t> iconGroup(const std::vector<CIconImage>& images, uint16_t firstId) {
  // The buffer starts zero-filled, which leaves the reserved word and each entry's byte 3 at 0.
  std::vector<uint8_t> group(kHeaderSize + images.size() * kGroupEntrySize);
  writeU16(group.data() + 2, kTypeIcon);
  writeU16(group.data() + 4, uint16_t(images.size()));
  uint8_t* e = group.data() + kHeaderSize;
  for (const CIconImage& image : images) {
    e[0] = image.width;
    e[1] = image.height;
    e[2] = image.colorCount;
    writeU16(e + 4, image.planes);
    writeU16(e + 6, image.bitCount);
    writeU32(e + 8, uint32_t(image.data.size()));
    // The id is a uint16_t, so it wraps to 0 after 65535.
    writeU16(e + 12, firstId++);
    e += kGroupEntrySize;
  }
  return group;
}

}  // namespace qov
