/*
 * Reads the leading bytes of this test program's own file and, for the other-architecture copy,
 * rewrites the machine field: in PE after the signature, in ELF at offset 18 together with the
 * class byte. The helpers index with at(), so an offset past the bytes read throws
 * std::out_of_range.
 */
#include "tests/support/library_headers.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/process.h"

namespace qov::test {
namespace {

constexpr uint16_t kElfX86 = 3;
constexpr uint16_t kElfX86_64 = 62;
constexpr uint16_t kPeX86 = 0x14C;
constexpr uint16_t kPeX86_64 = 0x8664;

uint16_t readLittle16(const std::string& bytes, size_t at) {
  return uint16_t(uint8_t(bytes.at(at)) | uint8_t(bytes.at(at + 1)) << 8);
}

void writeLittle16(std::string& bytes, size_t at, uint16_t value) {
  bytes.at(at) = char(value & 0xFF);
  bytes.at(at + 1) = char(value >> 8);
}

// Where the PE machine number lies: after the signature that the DOS
// header's last field points at.
size_t peMachineOffset(const std::string& bytes) {
  // e_lfanew at offset 60 is 32 bits, read as two 16-bit halves; the four-byte signature "PE\0\0"
  // comes before the machine field.
  const size_t signature = readLittle16(bytes, 60) | size_t(readLittle16(bytes, 62)) << 16;
  return signature + 4;
}

}  // namespace

std::string headerOfThisArchitecture() {
  std::ifstream in(platform::executablePath(), std::ios::binary);
  std::string bytes(4096, '\0');
  in.read(&bytes[0], std::streamsize(bytes.size()));
  // At most 4096 bytes are read, and the string is cut to what the stream actually gave.
  bytes.resize(size_t(in.gcount()));
  if (bytes.compare(0, 4, "\x7f" "ELF") != 0 && bytes.compare(0, 2, "MZ") != 0) {
    throw std::runtime_error("this program has neither an ELF nor a PE header");
  }
  return bytes;
}

std::string headerOfAnotherArchitecture() {
  std::string bytes = headerOfThisArchitecture();
  if (bytes[0] == 'M') {
    const size_t machine = peMachineOffset(bytes);
    writeLittle16(bytes, machine, readLittle16(bytes, machine) == kPeX86_64 ? kPeX86 : kPeX86_64);
  } else {
    // Any ELF machine other than x86-64 becomes x86-64 with class 2, and x86-64 becomes x86 with
    // class 1.
    const bool x86_64 = readLittle16(bytes, 18) == kElfX86_64;
    bytes[4] = x86_64 ? 1 : 2;  // the class: 32 or 64 bits
    writeLittle16(bytes, 18, x86_64 ? kElfX86 : kElfX86_64);
  }
  return bytes;
}

}  // namespace qov::test
