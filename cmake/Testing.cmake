# GoogleTest is built from the machine's sources for every target, so the
# Windows test programs link a GoogleTest of their own architecture.
set(QOV_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${QOV_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Windows x64 test programs run under Wine; windows-x86 ones are built only
# (this kernel runs no 32-bit code) and inspected instead.
set(QOV_RUNS_TESTS ON)
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_SOURCE_DIR}/cmake/run-under-wine.sh ${CMAKE_BINARY_DIR}/wineprefix)
  else()
    set(QOV_RUNS_TESTS OFF)
  endif()
endif()

# qov_add_test(NAME SOURCES... LIBS...): one GoogleTest program, one CTest test.
function(qov_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qov_test_support GTest::gtest_main)
  if(QOV_RUNS_TESTS)
    add_test(NAME ${name} COMMAND ${name})
  endif()
endfunction()
