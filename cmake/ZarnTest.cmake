# zarn_add_test(NAME SOURCES a.cpp ... LIBS lib ... [NO_MAIN] [LABELS l ...])
# Builds a GoogleTest executable with the shared test main (a QApplication on the offscreen
# platform, private XDG folders) and registers it with ctest, so a test is one line to add.
function(zarn_add_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zarn_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zarn_testsupport GTest::gtest)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE zarn_testmain)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZARN_TEST_BIN=${CMAKE_BINARY_DIR}/bin;ZARN_SOURCE_DIR=${CMAKE_SOURCE_DIR};${ARG_ENV}"
    TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
