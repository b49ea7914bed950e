# SPDX-License-Identifier: MIT
# zu_add_unittest_suite(NAME DIR [PATTERN GLOB] ENVIRONMENT var=value...): one
# CTest test that runs every unittest module in DIR (those matching GLOB), the library just built named by
# ZUVARNOK_LIBRARY and the binding on PYTHONPATH.
find_package(Python3 COMPONENTS Interpreter)

# Python is not built with the sanitizers: a sanitized library loaded into it
# needs the runtime preloaded (with libstdc++, whose throw the runtime wraps),
# and CPython's own allocations would read as leaks.
set(ZU_PYTHON_SANITIZER_ENVIRONMENT "")
foreach(sanitizer address thread)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*${sanitizer}")
    string(REPLACE "address" "asan" runtime ${sanitizer})
    string(REPLACE "thread" "tsan" runtime ${runtime})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${runtime}.so
                    OUTPUT_VARIABLE ZU_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
                    OUTPUT_VARIABLE ZU_CXX_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(ZU_PYTHON_SANITIZER_ENVIRONMENT
        "LD_PRELOAD=${ZU_SANITIZER_RUNTIME}:${ZU_CXX_RUNTIME};ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
endforeach()

function(zu_add_unittest_suite name dir)
  cmake_parse_arguments(ARG "" "PATTERN" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_PATTERN)
    set(ARG_PATTERN "test*.py")
  endif()
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "Python 3 not found: ${name} is not registered")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${dir} -p ${ARG_PATTERN} -v)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT
    "ZUVARNOK_LIBRARY=$<TARGET_FILE:zuVarnok>;PYTHONPATH=${CMAKE_SOURCE_DIR}/python:${CMAKE_SOURCE_DIR}/python/tests;${ZU_PYTHON_SANITIZER_ENVIRONMENT};${ARG_ENVIRONMENT}")
endfunction()
