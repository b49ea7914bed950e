# SPDX-License-Identifier: MIT
find_package(PkgConfig REQUIRED)
# The C++ build of Lua: a script error unwinds through C++ frames.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)
find_package(Boost 1.74 REQUIRED)
find_package(Threads REQUIRED)
# Only the tests need GoogleTest (a package build without them has none).
if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)
  find_package(GTest REQUIRED)
endif()
find_package(benchmark QUIET)
# The hardware expert of the system configuration service.
pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
# pciutils' libpci: model names from the PCI ID database (pci.ids), as lspci prints
# them; its header at build time, the library loaded at run time (PciNames).
pkg_check_modules(LIBPCI REQUIRED IMPORTED_TARGET libpci)
# Mocked hardware for the tests and the benchmark; without it they are not built.
pkg_check_modules(UMOCKDEV QUIET IMPORTED_TARGET umockdev-1.0)
if(UMOCKDEV_FOUND)
  # The preload library comes with Debian's umockdev package, not with libumockdev-dev.
  find_library(UMOCKDEV_PRELOAD NAMES libumockdev-preload.so.0 libumockdev-preload.so
               PATHS ${UMOCKDEV_LIBRARY_DIRS})
  if(NOT UMOCKDEV_PRELOAD)
    message(STATUS "umockdev's preload library not found (package umockdev): no mocked-hardware tests")
    set(UMOCKDEV_FOUND FALSE)
  endif()
endif()
