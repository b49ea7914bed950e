# SPDX-License-Identifier: MIT
# What `cmake --install` puts where (GNUInstallDirs): the library with its
# soname, the two services in its private folder <libdir>/zuvarnok (where
# the library looks for them after its own directory), the headers, the lister with its man page and bash
# completion, the docs and the sample tree, a skeleton root, a CMake package
# and a pkg-config file. Installed run paths are relative ($ORIGIN), so an
# installed tree works wherever it is moved and never reaches into the build.
include(CMakePackageConfigHelpers)

file(RELATIVE_PATH ZU_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(zuVarnok zusysapi zuicfq32 PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(zuvarnok PROPERTIES INSTALL_RPATH "$ORIGIN/${ZU_BIN_TO_LIB}")
# The build tree has the install tree's folders (bin/, lib/), so these run
# paths serve it as well. A build run path that install rewrites gets a
# trailing empty entry from CMake, which the loader takes for the current
# directory and searches, with its hardware subfolders, for every library
# the program needs. The libraries need no build run path of their own.
set_target_properties(zuVarnok zusysapi zuicfq32 PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
if(ZU_BIN_TO_LIB STREQUAL "../lib" AND NOT CMAKE_SKIP_INSTALL_RPATH)
  set_target_properties(zuvarnok PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
endif()

install(TARGETS zuVarnok EXPORT zuVarnokTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS zusysapi zuicfq32 LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/zuvarnok)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS zuvarnok RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/tools/zuvarnok/zuvarnok.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/tools/zuvarnok/zuvarnok.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zuvarnok)
# The export's service, with the user it runs as and its right to write the
# textfile directory, where systemd looks below the prefix.
install(FILES ${CMAKE_BINARY_DIR}/tools/zuvarnok/zuvarnok-export.service DESTINATION lib/systemd/system)
install(FILES ${CMAKE_SOURCE_DIR}/tools/zuvarnok/zuvarnok-export.sysusers DESTINATION lib/sysusers.d
        RENAME zuvarnok-export.conf)
install(FILES ${CMAKE_SOURCE_DIR}/tools/zuvarnok/zuvarnok-export.tmpfiles DESTINATION lib/tmpfiles.d
        RENAME zuvarnok-export.conf)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/contrib/prometheus DESTINATION ${CMAKE_INSTALL_DOCDIR}/contrib)
# The docs keep their folder, so the README's links work where installed.
# The sample tree goes without what running it made (the device cache).
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/root DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PATTERN "Shared Memory" EXCLUDE)

# The skeleton root: the directories drivers and users fill, and our
# explanation texts. A root below the prefix follows `--prefix` and DESTDIR;
# one outside it (/var/lib/zuvarnok for the prefix /usr) follows DESTDIR.
file(RELATIVE_PATH ZU_ROOT_IN_PREFIX ${CMAKE_INSTALL_PREFIX} ${ZU_RT_DEFAULT_ROOT})
if(ZU_ROOT_IN_PREFIX MATCHES "^\\.\\./" OR IS_ABSOLUTE "${ZU_ROOT_IN_PREFIX}")
  set(ZU_ROOT_DESTINATION ${ZU_RT_DEFAULT_ROOT})
else()
  set(ZU_ROOT_DESTINATION ${ZU_ROOT_IN_PREFIX})
endif()
foreach(directory system/shared/zuVarnok/version system/shared/MIerrors system/zusysapi/devices
                  system/zuicfq32)
  install(DIRECTORY DESTINATION ${ZU_ROOT_DESTINATION}/${directory})
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/root/system/errors DESTINATION ${ZU_ROOT_DESTINATION}/system)

# find_package(zuVarnok) gives zuVarnok::zuVarnok.
set(ZU_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zuVarnok)
install(EXPORT zuVarnokTargets NAMESPACE zuVarnok:: DESTINATION ${ZU_CMAKE_PACKAGE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/install/zuVarnokConfig.cmake.in
  ${CMAKE_BINARY_DIR}/zuVarnokConfig.cmake INSTALL_DESTINATION ${ZU_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zuVarnokConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zuVarnokConfig.cmake ${CMAKE_BINARY_DIR}/zuVarnokConfigVersion.cmake
        DESTINATION ${ZU_CMAKE_PACKAGE_DIR})

# zuVarnok.pc finds the prefix from its own place (${pcfiledir}), so a moved
# tree or a package keeps working.
file(RELATIVE_PATH ZU_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ZU_PC_TO_PREFIX "${ZU_PC_TO_PREFIX}")
set(ZU_PC_PREFIX "\${pcfiledir}/${ZU_PC_TO_PREFIX}")
set(ZU_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(ZU_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/zuVarnok.pc.in ${CMAKE_BINARY_DIR}/zuVarnok.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zuVarnok.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
