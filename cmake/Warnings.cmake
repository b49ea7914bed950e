add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# __FILE__ names a source relative to its tree, so contexts and traces
# do not carry the build machine's paths.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/src/=
                    -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
