// An icon file (.ico): one or more images of an icon, in the sizes and
// colour depths the file offers, as a program image carries them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qov {

struct CIconImage {
  uint8_t width, height, colorCount;  // as the file's directory gives them; 0 means 256 (or no palette)
  uint16_t planes, bitCount;
  std::vector<uint8_t> data;  // a BITMAPINFOHEADER bitmap or a PNG file
};

// Reads and checks path; throws CPackError when it cannot be read or is no
// icon file: a header other than an icon's, no images, an image outside the
// file or one that is neither a bitmap nor a PNG.
std::vector<CIconImage> readIconFile(const std::string& path);

// The icon group resource naming the images, which the image carries as icon
// resources numbered firstId, firstId + 1, ...
std::vector<uint8_t> iconGroup(const std::vector<CIconImage>& images, uint16_t firstId);

}  // namespace qov
