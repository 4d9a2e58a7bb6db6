# The tarball for any Linux distribution: the hardened static PIE
# (static-pie.cmake), with its manual pages and documents, in one
# folder laid out as an install prefix: unpacked into ~/.local without that
# folder, it installs for one user. Named after the processor as uname -m
# names it.

include(cmake/static-pie.cmake)

set(CPACK_GENERATOR TGZ)
# A tarball keeps the owners of the files it packs: under fakeroot every
# entry is root's, whoever builds.
find_program(CATALOGO_FAKEROOT fakeroot)
if(NOT CATALOGO_FAKEROOT)
  message(FATAL_ERROR "The tarball's entries are made root's by fakeroot: install fakeroot.")
endif()
set(CATALOGO_CPACK_LAUNCHER ${CATALOGO_FAKEROOT})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}-linux)
# The folder is the install prefix rather than CPack's top-level folder, so
# that it is an entry of its own, made 0755 like every other directory.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /${CPACK_PACKAGE_FILE_NAME})
set(CATALOGO_PACKAGE_FILES ${CPACK_PACKAGE_FILE_NAME}.tar.gz)
set(CATALOGO_PROGRAM ${CMAKE_INSTALL_BINDIR}/catalogo-cd)
