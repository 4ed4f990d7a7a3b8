#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/posix/architecture.h"

namespace qov::platform {
namespace {

// What an ELF header says about the machine: its class (32 or 64 bits),
// byte order and machine number, in the first 20 bytes.
struct ElfIdentity {
  uint8_t elfClass = 0;
  uint8_t byteOrder = 0;
  uint16_t machine = 0;
};

bool readElfIdentity(const char* path, ElfIdentity& identity) {
  CReadOnlyFile file;
  uint8_t header[20];
  if (!file.open(path) || file.readAt(0, header, sizeof header) != int64_t(sizeof header)) return false;
  if (std::memcmp(header, "\x7f" "ELF", 4) != 0) return false;
  identity.elfClass = header[4];
  identity.byteOrder = header[5];
  identity.machine = identity.byteOrder == 2 ? uint16_t(header[18] << 8 | header[19])
                                             : uint16_t(header[18] | header[19] << 8);
  return true;
}

std::string describe(const ElfIdentity& identity) {
  const char* bits = identity.elfClass == 1 ? "32-bit" : identity.elfClass == 2 ? "64-bit" : "unknown class";
  const char* name = nullptr;
  switch (identity.machine) {
    case 3: name = "x86"; break;
    case 40: name = "ARM"; break;
    case 62: name = "x86-64"; break;
    case 183: name = "AArch64"; break;
    default: break;
  }
  char text[64];
  if (name) {
    std::snprintf(text, sizeof text, "ELF %s %s", bits, name);
  } else {
    std::snprintf(text, sizeof text, "ELF %s machine %u", bits, unsigned(identity.machine));
  }
  return text;
}

// dlopen("") would hand back the running program, so an empty path is
// refused here as LoadLibrary refuses it.
LibraryHandle openLibrary(const char* path, int mode) {
  if (!path || !*path) return nullptr;
  return dlopen(path, mode);
}

}  // namespace

LibraryHandle loadLibrary(const char* path) { return openLibrary(path, RTLD_NOW | RTLD_LOCAL); }

LibraryHandle loadGlobalLibrary(const char* path) { return openLibrary(path, RTLD_NOW | RTLD_GLOBAL); }

void* findSymbol(LibraryHandle library, const char* name) { return dlsym(library, name); }

// A library must be built for the machine this launcher was compiled for.
bool builtForAnotherArchitecture(const char* path, std::string& architecture) {
  ElfIdentity library;
  if (!path || !readElfIdentity(path, library)) return false;
  if (library.elfClass == kElfClass && library.byteOrder == kElfByteOrder && library.machine == kElfMachine) {
    return false;
  }
  architecture = describe(library);
  return true;
}

}  // namespace qov::platform
