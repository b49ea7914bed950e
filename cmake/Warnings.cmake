add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# __FILE__ names a source relative to its tree, so contexts and traces
# do not carry the build machine's paths. The more specific mapping comes
# last: the compiler applies the last one that matches.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/src/=)
