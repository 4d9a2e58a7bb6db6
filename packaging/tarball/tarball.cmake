# The packages for any Linux distribution, made of one build of one program,
# the hardened static PIE (static-pie.cmake): the tarball, packed by CPack
# from the install as one folder laid out as an install prefix
# (cpack-config.cmake), which unpacked into ~/.local without that folder
# installs for one user, named after the processor as uname -m names it;
# and, from the same install, the RPMs (packaging/rpm/rpm.cmake): the
# program's, with the FHS places under /usr and the licence in
# /usr/share/licenses, and in the native tree catalogo-cd-release, which
# sets up dnf for the RPM repository.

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
# Named as the manifest names it.
catalogo_pick(tarball CATALOGO_PACKAGE_FILES "\\.tar\\.gz$")
string(REGEX REPLACE "\\.tar\\.gz$" "" CPACK_PACKAGE_FILE_NAME "${tarball}")
set(CATALOGO_PROGRAM ${CMAKE_INSTALL_BINDIR}/catalogo-cd)

include(packaging/rpm/rpm.cmake)
