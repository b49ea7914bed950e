# SPDX-License-Identifier: MIT
# zu_add_test(NAME SOURCES sources... LIBS libs... [PROPERTIES props...]): one
# GoogleTest program, each test run in its own process so process-wide state
# starts clean.
include(GoogleTest)
function(zu_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The code under test keeps the build's optimisation; the test programs'
  # own sources are not optimised, which halves the test command's build.
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ZU_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    ZU_BUILD_LIB_DIR="${CMAKE_BINARY_DIR}/lib"
    ZU_BUILD_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()

# zu_add_mocked_hardware_test(NAME SOURCES ... LIBS ...): a GoogleTest program
# over umockdev's test bed. ctest runs each test with umockdev's preload
# library, and tells it so, so that a test run without it fails instead of
# skipping. Not built without umockdev.
function(zu_add_mocked_hardware_test name)
  if(NOT UMOCKDEV_FOUND)
    message(STATUS "umockdev not found: ${name} is not built")
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  zu_add_test(${name} SOURCES ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/MockHardwareRuntime.cpp
              LIBS ${ARG_LIBS} PkgConfig::UMOCKDEV
              PROPERTIES ENVIRONMENT "LD_PRELOAD=${UMOCKDEV_PRELOAD};ZU_TEST_UMOCKDEV=1")
endfunction()

# sysapi_beside_service(NAME): a program with the core linked in looks for
# libzusysapi.so beside itself, as the library would beside its own file:
# under the sanitizers the loader does not apply the program's run path to
# a dlopen.
function(sysapi_beside_service name)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zusysapi> ${folder}/$<TARGET_LINKER_FILE_NAME:zusysapi>)
  add_dependencies(${name} zusysapi)
endfunction()
