# SPDX-License-Identifier: MIT
# Shared libraries link with --no-undefined, so a missing symbol shows at
# build time. clang puts its sanitizer runtimes (and libFuzzer's coverage
# hooks) only into programs and leaves those symbols of a shared library to
# the program that loads it, so under clang's sanitizers the check cannot hold.
set(ZU_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(ZU_NO_UNDEFINED "")
endif()

# Every exported call reads this thread's storage a few times (the fork
# gate, its wait deadline, the session table's readers): TLS descriptors
# make each read a short call instead of one to __tls_get_addr. Not under
# the sanitizers, whose runtimes follow __tls_get_addr.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64"
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  add_compile_options(-mtls-dialect=gnu2)
endif()
