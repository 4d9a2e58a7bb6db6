# The packages for any Linux distribution, of one hardened static PIE: the
# tarball, by CPack, one folder laid out as an install prefix (which unpacked
# into ~/.local installs for one user); from the same install, the RPMs.

include(cmake/static-pie.cmake)

set(CPACK_GENERATOR TGZ)
# A tarball keeps the owners of the files it packs: under fakeroot every
# entry is root's, whoever builds.
find_program(CATALOGO_FAKEROOT fakeroot)
if(NOT CATALOGO_FAKEROOT)
  message(FATAL_ERROR "The tarball's entries are made root's by fakeroot: install the Debian "
    "package fakeroot.")
endif()
set(CATALOGO_CPACK_LAUNCHER ${CATALOGO_FAKEROOT})
catalogo_pick(tarball CATALOGO_PACKAGE_FILES "\\.tar\\.gz$")
string(REGEX REPLACE "\\.tar\\.gz$" "" CPACK_PACKAGE_FILE_NAME "${tarball}")
set(CATALOGO_PROGRAM ${CMAKE_INSTALL_BINDIR}/catalogo-cd)

include(packaging/rpm/rpm.cmake)
