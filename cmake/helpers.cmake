# In the sanitizer build every test runs with the leak checker told which
# leaks belong to the system's libraries (X, Mesa), also when CTest is run
# by hand rather than through scripts/test. The sanitizer runtime's own
# record of dynamically loaded libraries' thread-local blocks can hold a
# bogus range in a process that has run Mesa's GL, and the leak scan at exit
# then crashes on it ("Tracer caught signal 11"): that record is left off.
set(HD_SANITIZER_TEST_ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0")

# Seconds a display test case may take: the slowest (the device's exact
# march against the CPU's) takes a minute in the sanitizer build and more
# than 90 s with every core busy. A process stuck after its tests fails
# within 30 s of them anyway (tests/support/display_test_main.cpp).
set(HD_DISPLAY_TEST_TIMEOUT 180)

# hd_library(name SOURCES ... [DEPS ...])
# A static library for one subsystem, whose headers are included as
# "<subsystem>/<header>.h" relative to src/.
function(hd_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# In the ThreadSanitizer build a race fails the test that shows it, also
# when CTest is run by hand.
set(HD_TSAN_TEST_ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")

# hd_test(name SOURCES ... [DEPS ...] [LABELS ...] [DISPLAY] [TIMEOUT seconds]
#         [PROPERTIES name value ...])
# A GoogleTest executable whose cases CTest runs one by one; the target
# hd_tests builds them all. The ThreadSanitizer build neither builds nor
# runs the DISPLAY ones (Mesa and SDL are not instrumented). DISPLAY runs
# each case under its own private Xvfb (see hd_test_needs_display) and
# gives it HD_DISPLAY_TEST_TIMEOUT unless TIMEOUT says otherwise, so a
# case that hangs is reported as one within three minutes, not after
# CTest's default of 25. PROPERTIES are further test properties of every
# case.
function(hd_test name)
  cmake_parse_arguments(ARG "DISPLAY" "TIMEOUT" "SOURCES;DEPS;LABELS;PROPERTIES" ${ARGN})
  if(HD_TSAN AND ARG_DISPLAY)
    # Declared, for the settings made on it afterwards, but neither built
    # nor run.
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY HD_TEST_TARGETS ${name})
  if(ARG_DISPLAY)
    hd_test_needs_display(${name})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels ${ARG_LABELS})
  if(ARG_DISPLAY)
    list(APPEND labels display)
  endif()
  if(NOT ARG_TIMEOUT AND ARG_DISPLAY)
    set(ARG_TIMEOUT ${HD_DISPLAY_TEST_TIMEOUT})
  elseif(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(properties TIMEOUT ${ARG_TIMEOUT} ${ARG_PROPERTIES})
  if(HD_SANITIZE)
    list(APPEND properties ENVIRONMENT "${HD_SANITIZER_TEST_ENVIRONMENT}")
  elseif(HD_TSAN)
    list(APPEND properties ENVIRONMENT "${HD_TSAN_TEST_ENVIRONMENT}")
  endif()
  if(labels)
    list(APPEND properties LABELS "${labels}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 60)
endfunction()

# hd_test_needs_display(target)
# Gives a test executable a main() that runs every case under a private Xvfb
# server, so window and input tests never share a display or its focus.
# (Its own object file's main() wins over the one in gtest_main.)
function(hd_test_needs_display name)
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/display_test_main.cpp)
  target_compile_definitions(${name} PRIVATE HD_WITH_XVFB="${PROJECT_SOURCE_DIR}/scripts/with-xvfb")
endfunction()

# hd_fuzzer(name SOURCES ... DEPS ... CORPUS dir [SECONDS n])
# The seed corpus lives beside the fuzzer's source in corpus/<name>/.
# A libFuzzer target (only in the HD_FUZZ build) and a short smoke run of it
# over its seed corpus as a test. (A slow unit on a loaded machine is not a
# hang: the long runs use -timeout=10, the smoke run allows a minute.)
function(hd_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT HD_FUZZ)
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 5)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
      $<TARGET_FILE:${name}> -max_total_time=${ARG_SECONDS} -timeout=60 -rss_limit_mb=2048
      -print_final_stats=1 ${work} ${ARG_CORPUS})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120
    FIXTURES_REQUIRED ${name}-corpus)
  add_test(NAME fuzz.${name}.corpus COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
  set_tests_properties(fuzz.${name}.corpus PROPERTIES FIXTURES_SETUP ${name}-corpus)
endfunction()
