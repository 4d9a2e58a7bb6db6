# A release: every artifact the project makes, collected in dist/ with a
# SHA256SUMS that `sha256sum -c` reads. The release preset's tree is the
# hardened native build with the Windows cross build beside it; its build
# makes every artifact and collects them, its tests check each one and that a
# second build elsewhere gives the same bytes.
#
# What a release holds is the list of catalogo_release_artifact() calls below:
# adding an artifact is adding one line there.

option(CATALOGO_RELEASE "Build every artifact and collect them in dist/ with SHA256SUMS" OFF)
if(NOT CATALOGO_RELEASE)
  return()
endif()
if(NOT CATALOGO_DEBIAN_HARDENING OR NOT CATALOGO_WINDOWS_ZIP OR NOT CATALOGO_SOURCE_DATE_EPOCH)
  message(FATAL_ERROR "A release needs CATALOGO_DEBIAN_HARDENING=ON, CATALOGO_WINDOWS=ON "
    "and dpkg-parsechangelog (Debian package dpkg-dev): use the release preset.")
endif()
message(STATUS "Release ${PROJECT_VERSION}, dated ${CATALOGO_SOURCE_DATE_EPOCH} by its changelog")

set(CATALOGO_RELEASE_DIR "${PROJECT_BINARY_DIR}/dist")
set(CATALOGO_RELEASE_FILES)
set(catalogo_release_targets)
# FILE goes into the release; TARGET of this tree makes it.
macro(catalogo_release_artifact target file)
  list(APPEND CATALOGO_RELEASE_FILES "${file}")
  list(APPEND catalogo_release_targets ${target})
endmacro()

# The .deb is made while the tree builds, so that dist/ is whole before the
# tests look at it. CPack builds the `preinstall` target first, which would
# build this very command again: here it builds nothing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(catalogo_deb "${PROJECT_BINARY_DIR}/deb/${CATALOGO_DEB_NAME}")
add_custom_command(OUTPUT "${catalogo_deb}"
  # The members of the .deb's ar archive keep the modes they were made with.
  COMMAND sh -c "umask 022 && exec \"$@\"" sh
          ${CMAKE_CPACK_COMMAND} --config "${PROJECT_BINARY_DIR}/CPackConfig.cmake"
          -G DEB -B "${PROJECT_BINARY_DIR}/deb"
  DEPENDS catalogo-cd catalogo-compressed-docs ${catalogo_compressed}
          README.md packaging/debian/copyright
  VERBATIM)
add_custom_target(catalogo-deb DEPENDS "${catalogo_deb}")

# What a release holds.
catalogo_release_artifact(catalogo-deb "${catalogo_deb}")
catalogo_release_artifact(catalogo-cd-windows "${CATALOGO_WINDOWS_ZIP}")

add_custom_target(release ALL
  COMMAND ${CMAKE_COMMAND} -DDIST=${CATALOGO_RELEASE_DIR} "-DFILES=${CATALOGO_RELEASE_FILES}"
          -P "${PROJECT_SOURCE_DIR}/cmake/collect-release.cmake"
  COMMENT "Collecting the release in ${CATALOGO_RELEASE_DIR}"
  VERBATIM)
add_dependencies(release ${catalogo_release_targets})
