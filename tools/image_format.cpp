/*
 * Matches the start of a buffer against a fixed table of signatures, and the first match wins.
 * Both GIF variants give "gif", and a buffer shorter than a signature never matches it.
 */
#include "tools/image_format.h"

#include <cstring>

namespace qov {
namespace {

struct CSignature {
  const char* extension;
  const char* bytes;
  size_t size;
};

const CSignature kSignatures[] = {
    {"png", "\x89PNG\r\n\x1A\n", 8},
    {"gif", "GIF87a", 6},
    {"gif", "GIF89a", 6},
    {"jpg", "\xFF\xD8\xFF", 3},
};

}  // namespace

const char* imageFormat(const uint8_t* data, size_t size) {
  for (const CSignature& signature : kSignatures) {
    if (size >= signature.size && std::memcmp(data, signature.bytes, signature.size) == 0) return signature.extension;
  }
  return nullptr;
}

}  // namespace qov
