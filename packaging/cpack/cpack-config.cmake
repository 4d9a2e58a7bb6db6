# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE).

# The changelog's date, not the clock's; a ZIP stores local time: UTC.
if(CPACK_CATALOGO_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_CATALOGO_SOURCE_DATE_EPOCH}")
endif()
set(ENV{TZ} UTC0)

# A package of another version (`cpack -D CPACK_PACKAGE_VERSION=...`) is named after it.
if(NOT CPACK_PACKAGE_VERSION STREQUAL CPACK_CATALOGO_VERSION)
  string(REPLACE "${CPACK_CATALOGO_VERSION}" "${CPACK_PACKAGE_VERSION}" CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_FILE_NAME}")
endif()

# The tarball's folder is an install prefix, an entry 0755 like every other
# (not CPack's top-level folder), without the RPM's component.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX /${CPACK_PACKAGE_FILE_NAME})
  list(TRANSFORM CPACK_INSTALL_CMAKE_PROJECTS REPLACE "^ALL$" Unspecified)
endif()
