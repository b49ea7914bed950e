# zu_add_test(NAME sources... LIBS libs...): one GoogleTest program, each test
# run in its own process so process-wide state starts clean.
include(GoogleTest)
function(zu_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ZU_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    ZU_BUILD_LIB_DIR="${CMAKE_BINARY_DIR}/lib"
    ZU_BUILD_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
