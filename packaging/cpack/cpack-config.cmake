# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE).

# The members of the archive and its headers carry the changelog's date
# instead of the clock's. A ZIP stores local time, so that is UTC too.
if(CPACK_CATALOGO_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_CATALOGO_SOURCE_DATE_EPOCH}")
endif()
set(ENV{TZ} UTC0)

# A package of another version than the build's, as the upgrade tests make
# the next one (`cpack -D CPACK_PACKAGE_VERSION=...`), is named after it.
if(NOT CPACK_PACKAGE_VERSION STREQUAL CPACK_CATALOGO_VERSION)
  string(REPLACE "${CPACK_CATALOGO_VERSION}" "${CPACK_PACKAGE_VERSION}" CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_FILE_NAME}")
endif()

# The tarball is one folder laid out as an install prefix, an entry of its
# own made 0755 like every other directory (rather than CPack's top-level
# folder), without the RPM's own component (packaging/rpm/rpm.cmake).
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX /${CPACK_PACKAGE_FILE_NAME})
  list(TRANSFORM CPACK_INSTALL_CMAKE_PROJECTS REPLACE "^ALL$" Unspecified)
endif()
