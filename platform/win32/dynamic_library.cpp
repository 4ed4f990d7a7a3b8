/*
 * Loads libraries by path and finds their symbols with LoadLibraryA and GetProcAddress; global
 * loading is the same as plain loading here. It also tells whether a library file targets another
 * machine: readPeMachine reads the machine number from the file's PE header, ownMachine from the
 * running image in memory, and describe turns a differing number into the reported text.
 */
#include "platform/dynamic_library.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/file.h"

namespace qov::platform {
namespace {

// The machine a PE file was built for: the DOS header's last field gives
// the offset of the "PE\0\0" signature, which the machine number follows.
bool readPeMachine(const char* path, uint16_t& machine) {
  CReadOnlyFile file;
  uint8_t dosHeader[64];
  if (!file.open(path) || file.readAt(0, dosHeader, sizeof dosHeader) != int64_t(sizeof dosHeader)) return false;
  if (dosHeader[0] != 'M' || dosHeader[1] != 'Z') return false;
  // Little-endian offset from bytes 60 to 63: bytes 80 00 00 00 give 0x80, where the PE signature
  // must lie.
  const uint32_t peOffset = uint32_t(dosHeader[60]) | uint32_t(dosHeader[61]) << 8 | uint32_t(dosHeader[62]) << 16 |
                            uint32_t(dosHeader[63]) << 24;
  uint8_t peHeader[6];
  if (file.readAt(peOffset, peHeader, sizeof peHeader) != int64_t(sizeof peHeader)) return false;
  if (peHeader[0] != 'P' || peHeader[1] != 'E' || peHeader[2] != 0 || peHeader[3] != 0) return false;
  // The machine field follows the signature, little-endian: bytes 64 86 read as 0x8664, x86-64.
  machine = uint16_t(peHeader[4] | peHeader[5] << 8);
  return true;
}

// The machine of the running executable, from its header in memory.
uint16_t ownMachine() {
  const auto* image = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
  const auto* dosHeader = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* ntHeaders = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dosHeader->e_lfanew);
  return ntHeaders->FileHeader.Machine;
}

std::string describe(uint16_t machine) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_I386: return "PE x86";
    case IMAGE_FILE_MACHINE_AMD64: return "PE x86-64";
    case 0xAA64: return "PE ARM64";
    default: break;
  }
  char text[32];
  std::snprintf(text, sizeof text, "PE machine 0x%04x", unsigned(machine));
  return text;
}

}  // namespace

LibraryHandle loadLibrary(const char* path) {
  // A null or empty path fails without calling LoadLibraryA.
  if (!path || !*path) return nullptr;
  return LoadLibraryA(path);
}

LibraryHandle loadGlobalLibrary(const char* path) { return loadLibrary(path); }

void* findSymbol(LibraryHandle library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

bool builtForAnotherArchitecture(const char* path, std::string& architecture) {
  // Read once, on the first call.
  static const uint16_t self = ownMachine();
  uint16_t machine = 0;
  // Unreadable or non-PE files, and files for this machine, give false and leave architecture
  // unchanged.
  if (!path || !readPeMachine(path, machine) || machine == self) return false;
  architecture = describe(machine);
  return true;
}

}  // namespace qov::platform
