# zu_add_unittest_suite(NAME DIR ENVIRONMENT var=value...): one CTest test
# that runs every unittest module in DIR, the library just built named by
# ZUVARNOK_LIBRARY and the binding on PYTHONPATH.
find_package(Python3 COMPONENTS Interpreter)
function(zu_add_unittest_suite name dir)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "Python 3 not found: ${name} is not registered")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${dir} -v)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT
    "ZUVARNOK_LIBRARY=$<TARGET_FILE:zuVarnok>;PYTHONPATH=${CMAKE_SOURCE_DIR}/python:${CMAKE_SOURCE_DIR}/python/tests;${ARG_ENVIRONMENT}")
endfunction()
