/*
 * Builds the binary version resource as nested blocks, innermost first. versionResource turns each
 * known (key, text) pair into a UTF-16 string block and wraps these in a string table and
 * StringFileInfo. It adds a VarFileInfo holding one translation, then places both under a root
 * block whose binary value is the 52-byte fixed record. block() copies in finished children and
 * writes its own header last, so every child must be built before its parent. The fixed record's
 * numeric versions come from readNumericVersion, through numericVersion.
 */
#include "tools/version_resource.h"

#include <algorithm>

#include "base/little_endian.h"
#include "platform/text_encoding.h"
#include "tools/pack_error.h"

namespace qov {

const char* const kVersionInfoKeys[kVersionInfoKeyCount] = {
    "FileDescription", "ProductName", "CompanyName", "FileVersion", "ProductVersion", "LegalCopyright",
    "OriginalFilename"};

namespace {

constexpr uint16_t kBinary = 0;
constexpr uint16_t kText = 1;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t kFixedInfoVersion = 0x00010000;
constexpr uint32_t kFlagsMask = 0x3F;
constexpr uint32_t kWindowsNt32 = 0x00040004;
constexpr uint32_t kApplication = 1;
constexpr uint16_t kEnglishUs = 0x0409;
constexpr uint16_t kUnicode = 1200;

using Bytes = std::vector<uint8_t>;

std::u16string utf16(const std::string& text) {
  // Empty text returns no units without calling the converter; appendUnits still adds the
  // terminator, so that value's length is 1.
  if (text.empty()) return {};
  const int32_t n = platform::utf16FromNarrow(text.data(), int32_t(text.size()), nullptr, 0);
  std::u16string units(size_t(n), u'\0');
  // The first call's count sizes the buffer; a count of zero or less, or a second call returning
  // another count, throws.
  if (n <= 0 || platform::utf16FromNarrow(text.data(), int32_t(text.size()), units.data(), n) != n) {
    throw CPackError("the version text '" + text + "' cannot be read as text");
  }
  return units;
}

void appendUnits(Bytes& out, const std::u16string& units) {
  for (const char16_t u : units) {
    out.push_back(uint8_t(u));
    out.push_back(uint8_t(u >> 8));
  }
  // Every key and text ends in one zero unit, which the text value lengths count.
  out.push_back(0);
  out.push_back(0);
}

// Rounds up to a multiple of 4 with zero bytes, e.g. 38 becomes 40; this aligns within the block,
// whose own start the parent pads to 4 as well.
void padTo4(Bytes& out) { out.resize((out.size() + 3) & ~size_t(3)); }

// One block of the resource: its length, its value's length (in bytes for a
// binary value, in UTF-16 units for a text), its type and its key, then the
// value and the child blocks, each on a 4-byte boundary.
Bytes block(const std::u16string& key, uint16_t type, const Bytes& value, uint16_t valueLength,
            const std::vector<Bytes>& children) {
  // The six header bytes are reserved now and filled last, once the total length is known.
  Bytes out(6);
  appendUnits(out, key);
  padTo4(out);
  out.insert(out.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    padTo4(out);
    out.insert(out.end(), child.begin(), child.end());
  }
  // The length field has 16 bits, so a block over 65535 bytes, children included, throws instead
  // of wrapping.
  if (out.size() > 0xFFFF) throw CPackError("the version texts are too long for a version resource");
  writeU16(out.data(), uint16_t(out.size()));
  writeU16(out.data() + 2, valueLength);
  writeU16(out.data() + 4, type);
  return out;
}

// The two 32-bit halves of a numeric version, 0 when text is none.
std::pair<uint32_t, uint32_t> numericVersion(const std::string* text) {
  uint16_t parts[4] = {};
  if (!text || !readNumericVersion(*text, parts)) return {0, 0};
  return {uint32_t(parts[0]) << 16 | parts[1], uint32_t(parts[2]) << 16 | parts[3]};
}

}  // namespace

bool readNumericVersion(const std::string& text, uint16_t (&parts)[4]) {
  // Parts reach the caller's array only on success, so a failed parse leaves it untouched.
  uint16_t read[4] = {};
  size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    uint32_t value = 0;
    const size_t start = i;
    // At most five digits per part; "123456" stops at 12345 and then fails because '6' is not a
    // point.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 5) {
      value = value * 10 + uint32_t(text[i++] - '0');
    }
    // An empty part, as in "1..2" or "1.2.", or a value over 65535 fails.
    if (i == start || value > 0xFFFF) return false;
    read[part] = uint16_t(value);
    // Text may end after any part and unread parts stay 0, so "7" gives 7, 0, 0, 0.
    if (i == text.size()) {
      std::copy(read, read + 4, parts);
      return true;
    }
    if (text[i++] != '.') return false;
  }
  // Reached only when a point follows the fourth part, as in "1.2.3.4.5".
  return false;
}

std::vector<uint8_t> versionResource(const std::vector<std::pair<std::string, std::string>>& texts) {
  // The first pair with the key wins; later duplicates and keys not in kVersionInfoKeys are
  // ignored.
  const auto textOf = [&](const char* key) -> const std::string* {
    for (const auto& [k, v] : texts) {
      if (k == key) return &v;
    }
    return nullptr;
  };

  std::vector<Bytes> strings;
  // Strings follow kVersionInfoKeys order, not the order of texts, and absent keys get no block.
  for (const char* key : kVersionInfoKeys) {
    const std::string* text = textOf(key);
    if (!text) continue;
    const std::u16string units = utf16(*text);
    Bytes value;
    appendUnits(value, units);
    strings.push_back(block(utf16(key), kText, value, uint16_t(std::min<size_t>(units.size() + 1, 0xFFFF)), {}));
  }
  // The key holds, in hex, the language and code page that the Translation block records: 0409 and
  // 04B0, which is 1200.
  const Bytes stringTable = block(u"040904B0", kText, {}, 0, strings);
  const Bytes stringFileInfo = block(u"StringFileInfo", kText, {}, 0, {stringTable});
  Bytes translation(4);
  writeU16(translation.data(), kEnglishUs);
  writeU16(translation.data() + 2, kUnicode);
  const Bytes var = block(u"Translation", kBinary, translation, uint16_t(translation.size()), {});
  const Bytes varFileInfo = block(u"VarFileInfo", kText, {}, 0, {var});

  // Thirteen 4-byte fields.
  Bytes fixed(52);
  const auto [fileHigh, fileLow] = numericVersion(textOf("FileVersion"));
  const auto [productHigh, productLow] = numericVersion(textOf("ProductVersion"));
  // Signature, structure version, file and product versions, flags mask and
  // flags, operating system, file type and subtype, date.
  const uint32_t fields[] = {kFixedInfoSignature, kFixedInfoVersion, fileHigh, fileLow, productHigh, productLow,
                             kFlagsMask, 0, kWindowsNt32, kApplication, 0, 0, 0};
  for (size_t i = 0; i < std::size(fields); ++i) writeU32(fixed.data() + 4 * i, fields[i]);
  return block(u"VS_VERSION_INFO", kBinary, fixed, uint16_t(fixed.size()), {stringFileInfo, varFileInfo});
}

}  // namespace qov
