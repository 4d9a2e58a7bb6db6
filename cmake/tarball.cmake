# The packages for any Linux distribution, made of one build of one program,
# the hardened static PIE (static-pie.cmake): the tarball, and the RPM
# (packaging/rpm/rpm.cmake); and in the native tree catalogo-cd-release, which sets up
# dnf for the RPM repository (packaging/rpm/rpm.cmake). CPack packs the first two from
# the same install, each with its own layout (cpack-config.cmake): the
# tarball one folder laid out as an install prefix, which unpacked into
# ~/.local without that folder installs for one user, named after the
# processor as uname -m names it; the RPM the FHS places under /usr, and the
# licence in /usr/share/licenses.

include(cmake/static-pie.cmake)

set(CPACK_GENERATOR TGZ RPM)
# A tarball keeps the owners of the files it packs: under fakeroot every
# entry is root's, whoever builds. rpmbuild takes the owners from the spec.
find_program(CATALOGO_FAKEROOT fakeroot)
if(NOT CATALOGO_FAKEROOT)
  message(FATAL_ERROR "The tarball's entries are made root's by fakeroot: install the Debian "
    "package fakeroot.")
endif()
set(CATALOGO_CPACK_LAUNCHER ${CATALOGO_FAKEROOT})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}-linux)
set(CATALOGO_PROGRAM ${CMAKE_INSTALL_BINDIR}/catalogo-cd)

include(packaging/rpm/rpm.cmake)
# The native tree's catalogo-cd-release last, after the two every tree makes.
set(CATALOGO_PACKAGE_FILES ${CPACK_PACKAGE_FILE_NAME}.tar.gz ${CPACK_RPM_FILE_NAME}
  ${CATALOGO_RELEASE_RPM_FILE_NAME})
