# GoogleTest is built from the machine's sources for every target, so the
# Windows test programs link a GoogleTest of their own architecture.
set(QOV_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${QOV_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# The runtime a target's tests run on: the build's JDK, or for linux-aarch64
# the ARM64 root's.
set(QOV_TEST_JAVA_HOME ${QOV_JDK_HOME})
# Windows x64 test programs run under Wine; windows-x86 ones are built only
# (this kernel runs no 32-bit code) and inspected instead. ARM64 ones run
# under qemu's user-mode emulator, their libraries and runtime taken from the
# ARM64 root (-L: a path the root lacks is looked up on the host).
set(QOV_RUNS_TESTS ON)
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_SOURCE_DIR}/cmake/run-under-wine.sh ${CMAKE_BINARY_DIR}/wineprefix)
    set(QOV_EMULATOR_LABEL wine)
  else()
    set(QOV_RUNS_TESTS OFF)
  endif()
elseif(QOV_TARGET STREQUAL linux-aarch64)
  if(DEFINED ENV{QOV_ARM64_ROOT})
    set(root $ENV{QOV_ARM64_ROOT})
  else()
    set(root /var/cache/qov-arm64-root)
  endif()
  set(QOV_ARM64_ROOT ${root} CACHE PATH "The ARM64 root the tests run in (tests/arm64_root.sh makes it)")
  # The root's runtime home; java-1.17.0-openjdk-arm64 and the like are links to it.
  file(GLOB homes LIST_DIRECTORIES true ${QOV_ARM64_ROOT}/usr/lib/jvm/java-*-openjdk-arm64)
  set(QOV_TEST_JAVA_HOME)
  foreach(home IN LISTS homes)
    if(NOT IS_SYMLINK ${home})
      set(QOV_TEST_JAVA_HOME ${home})
    endif()
  endforeach()
  if(NOT QOV_TEST_JAVA_HOME)
    message(FATAL_ERROR "No ARM64 root with a Java runtime at ${QOV_ARM64_ROOT}: tests/arm64_root.sh makes it "
                        "(./install-dependencies.sh all runs it)")
  endif()
  find_program(QOV_QEMU qemu-aarch64-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QOV_QEMU} -L ${QOV_ARM64_ROOT})
  set(QOV_EMULATOR_LABEL qemu)
  # The same command for the tests, in QOV_TEST_EMULATOR: for the programs
  # they start themselves, and to know that this host cannot start a copy of
  # a program (no binfmt_misc). The root's java comes first on PATH, so the
  # system's Java that a test finds is never this host's.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  set(QOV_TEST_EMULATION "QOV_TEST_EMULATOR=set:${emulator}" "PATH=path_list_prepend:${QOV_TEST_JAVA_HOME}/bin")
endif()

# qov_label_tests(SUITE TEST...): the suite of each test, for ctest -L. The
# developer's loop is "quick": the unit tests and the fast end-to-end ones,
# under a minute on two cores (ctest --preset linux-x86_64 -L quick). The
# slow suites go by what they need or do: "end-to-end", "xvfb" (a virtual
# display), "real-programs", "runtime-matrix", "fuzz"; and every test of a
# preset whose programs run under an emulator is also "wine" or "qemu", its
# quick ones that label alone.
function(qov_label_tests suite)
  set(labels ${suite})
  if(QOV_EMULATOR_LABEL)
    if(suite STREQUAL "quick")
      set(labels ${QOV_EMULATOR_LABEL})
    else()
      list(APPEND labels ${QOV_EMULATOR_LABEL})
    endif()
  endif()
  set_tests_properties(${ARGN} PROPERTIES LABELS "${labels}")
endfunction()

# qov_add_test(NAME SOURCES... LIBS...): one GoogleTest program, one CTest test.
function(qov_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qov_test_support GTest::gtest_main)
  if(QOV_RUNS_TESTS)
    add_test(NAME ${name} COMMAND ${name})
    qov_label_tests(quick ${name})
    if(QOV_TEST_EMULATION)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${QOV_TEST_EMULATION}")
    endif()
  endif()
endfunction()

# qov_add_fuzz_target(NAME SOURCES... LIBS... CORPUS DIR MAX_LEN N [SEEDS DIR]):
# a libFuzzer program (linux-sanitize only) and its bounded run as a test.
# The run starts from the corpus kept in the tree (and SEEDS, when a test
# writes them) and puts what it finds into the build tree only.
function(qov_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS;MAX_LEN;SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
  add_test(NAME ${name}_scratch COMMAND ${CMAKE_COMMAND} -E rm -rf ${found})
  add_test(NAME ${name}
           COMMAND ${name} -runs=${QOV_FUZZ_RUNS} -max_len=${F_MAX_LEN} -timeout=20 -create_missing_dirs=1
                   ${found} ${F_CORPUS} ${F_SEEDS})
  set_tests_properties(${name}_scratch PROPERTIES FIXTURES_SETUP ${name}_found)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_found TIMEOUT 900)
  qov_label_tests(fuzz ${name}_scratch ${name})
endfunction()
