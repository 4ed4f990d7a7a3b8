# Linux on 64-bit ARM, cross-built with Debian's g++-aarch64-linux-gnu.
# Libraries of the target (zlib) are Debian's arm64 packages installed
# beside the host's (/usr/lib/aarch64-linux-gnu); the test programs run under
# qemu-aarch64-static in the ARM64 root that tests/arm64_root.sh makes.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
