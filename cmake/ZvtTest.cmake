# One QtTest executable per unit. Every test runs offscreen, with a time-out,
# and with APPDATA pointing into the build tree, so no test can touch the real
# user's data folder (tests that need a clean folder make their own).
#
# Sanitizer builds (ZVT_SANITIZE, ZVT_FUZZ) stop a test at the first finding
# and print where it came from. Leak checking stays on; the suppressions in
# tests/lsan.supp name only system libraries that keep caches for the life of
# the process, never our own code.
set(ZVT_SANITIZER_TEST_ENV "")
if(ZVT_SANITIZE OR ZVT_FUZZ)
  set(ZVT_SANITIZER_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endif()

# XCB: the test runs on the xcb platform under its own virtual X server
# (xvfb-run, 1024 x 768 x 24), so it sees what a person would see.
# LABELS: "realtime" for a test that runs on the wall clock for long (it is
# started early, so the suite waits for it least); "benchmark" for figures
# run by hand (ctest -L benchmark), which the suite leaves out.
function(zvt_add_test name)
  cmake_parse_arguments(T "XCB" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(platform offscreen)
  if(T_XCB)
    find_program(ZVT_XVFB_RUN xvfb-run REQUIRED)
    add_test(NAME ${name} COMMAND ${ZVT_XVFB_RUN} -a -s "-screen 0 1024x768x24 -nolisten tcp" $<TARGET_FILE:${name}>)
    set(platform xcb)
    set_property(TEST ${name} APPEND PROPERTY LABELS display)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set(appdata ${CMAKE_BINARY_DIR}/testdata/${name})
  file(MAKE_DIRECTORY ${appdata})
  set(env QT_QPA_PLATFORM=${platform} APPDATA=${appdata} ZVT_SHIPPED_DATA=${CMAKE_SOURCE_DIR}/data
    ZVT_SOURCE_DIR=${CMAKE_SOURCE_DIR} ZVT_BIN_DIR=${CMAKE_BINARY_DIR}/bin ZVT_SPEECH_ENGINE=none ${ZVT_SANITIZER_TEST_ENV})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_LABELS)
    set_property(TEST ${name} APPEND PROPERTY LABELS ${T_LABELS})
  endif()
  # Benchmarks are built by name when wanted (cmake --build DIR --target
  # bench_x, best in a Release build): the suite does not run them.
  if("benchmark" IN_LIST T_LABELS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  if("realtime" IN_LIST T_LABELS)
    set_tests_properties(${name} PROPERTIES COST 500)
  endif()
endfunction()
