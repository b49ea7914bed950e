# SPDX-License-Identifier: MIT
# The project's own code builds without a warning under gcc and clang; the
# presets make a warning an error (ZU_WARNINGS_AS_ERRORS), a plain configure
# with another compiler only warns.
option(ZU_WARNINGS_AS_ERRORS "Fail the build on a warning in the project's own code" OFF)
add_compile_options(-Wall -Wextra $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
if(ZU_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
# __FILE__ names a source relative to its tree, so contexts and traces
# do not carry the build machine's paths. The more specific mapping comes
# last: the compiler applies the last one that matches.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/src/=)
