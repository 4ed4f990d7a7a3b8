# Clang with AddressSanitizer and UndefinedBehaviorSanitizer on every target,
# and libFuzzer's coverage hooks so a fuzz target learns from our own code.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(flags "-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer -g")
set(CMAKE_C_FLAGS_INIT "${flags}")
set(CMAKE_CXX_FLAGS_INIT "${flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fsanitize=address,undefined")
set(QOV_FUZZ ON CACHE BOOL "Build the fuzz targets")
# Enough to replay the kept corpus and try fresh inputs in about a minute;
# tests/fuzz_soak.sh runs millions.
set(QOV_FUZZ_RUNS 50000 CACHE STRING "Inputs each fuzz test tries")
