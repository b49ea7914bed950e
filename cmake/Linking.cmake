# SPDX-License-Identifier: MIT
# Shared libraries link with --no-undefined, so a missing symbol shows at
# build time. clang puts its sanitizer runtimes (and libFuzzer's coverage
# hooks) only into programs and leaves those symbols of a shared library to
# the program that loads it, so under clang's sanitizers the check cannot hold.
set(ZU_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(ZU_NO_UNDEFINED "")
endif()
