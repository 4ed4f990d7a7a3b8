// The machine this launcher is compiled for, as ELF headers and Java 8's
// runtime folders (jre/lib/ARCH/, ARCH as os.arch names it) call it. Known
// when the launcher is compiled: nothing need be read to learn it.
#pragma once

#include <cstdint>

namespace qov::platform {

#if defined(__x86_64__)
constexpr uint16_t kElfMachine = 62;  // x86-64
constexpr char kJava8LibraryFolder[] = "jre/lib/amd64/";
#elif defined(__aarch64__)
constexpr uint16_t kElfMachine = 183;  // AArch64
constexpr char kJava8LibraryFolder[] = "jre/lib/aarch64/";
#else
#error "no ELF machine and Java 8 library folder known for this architecture"
#endif
constexpr uint8_t kElfClass = sizeof(void*) == 8 ? 2 : 1;
constexpr uint8_t kElfByteOrder = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 2 : 1;

}  // namespace qov::platform
