# One QtTest executable per unit. Every test runs offscreen, with a time-out,
# and with APPDATA pointing into the build tree, so no test can touch the real
# user's data folder (tests that need a clean folder make their own).
function(zvt_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(appdata ${CMAKE_BINARY_DIR}/testdata/${name})
  file(MAKE_DIRECTORY ${appdata})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;APPDATA=${appdata};ZVT_SHIPPED_DATA=${CMAKE_SOURCE_DIR}/data;ZVT_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZVT_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
