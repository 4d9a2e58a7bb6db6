# A release: every artifact the project makes, collected in dist/ with a
# SHA256SUMS that `sha256sum -c` reads. The release preset's tree is the
# hardened native build (the .deb, and the tarball's static tree), with the
# Windows cross build (the ZIP and the installer) and the arm64 cross build
# (its .deb and tarball) beside it; its build makes every artifact and
# collects them, its tests check each one and that a second build elsewhere
# gives the same bytes.
#
# What a release holds is the list under "What a release holds" below:
# adding an artifact is adding one line there, catalogo_release_artifact(TARGET FILE)
# for a file that a target of this tree makes (the cross builds are
# ExternalProjects of it), or catalogo_release_cpack(GENERATOR NAME) for a
# package that this tree's own CPack makes.

option(CATALOGO_RELEASE "Build every artifact and collect them in dist/ with SHA256SUMS" OFF)
if(NOT CATALOGO_RELEASE)
  return()
endif()
if(NOT CATALOGO_DEBIAN_HARDENING OR NOT CATALOGO_TARBALL OR NOT CATALOGO_WINDOWS_MSI
   OR NOT CATALOGO_SOURCE_DATE_EPOCH)
  message(FATAL_ERROR "A release needs CATALOGO_DEBIAN_HARDENING=ON, CATALOGO_TARBALL=ON, "
    "CATALOGO_WINDOWS=ON with the installer's tools, and dpkg-parsechangelog (Debian package "
    "dpkg-dev): use the release preset.")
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

# CPack as every package of a release is made: the members of an ar or tar
# archive keep the modes they were made with, so under umask 022.
set(release_cpack sh -c "umask 022 && exec \"$@\"" sh ${CMAKE_CPACK_COMMAND})

# A package of this tree, made by its CPack with GENERATOR while the tree
# builds, so that dist/ is whole before the tests look at it: NAME, the file
# CPack writes, lands in a folder named after the generator. CPack builds the
# `preinstall` target first, which would build this very command again: here
# it builds nothing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
function(catalogo_release_cpack generator name)
  string(TOLOWER ${generator} folder)
  set(file "${PROJECT_BINARY_DIR}/${folder}/${name}")
  add_custom_command(OUTPUT "${file}"
    COMMAND ${release_cpack} --config "${PROJECT_BINARY_DIR}/CPackConfig.cmake"
            -G ${generator} -B "${PROJECT_BINARY_DIR}/${folder}"
    DEPENDS catalogo-cd catalogo-compressed-docs ${catalogo_compressed}
            README.md LICENSE packaging/debian/copyright
    VERBATIM)
  add_custom_target(catalogo-${folder} DEPENDS "${file}")
  catalogo_release_artifact(catalogo-${folder} "${file}")
  set(CATALOGO_RELEASE_FILES ${CATALOGO_RELEASE_FILES} PARENT_SCOPE)
  set(catalogo_release_targets ${catalogo_release_targets} PARENT_SCOPE)
endfunction()

# The arm64 .deb and the aarch64 tarball: a cross tree of their own, set up
# by the arm64 preset, its tests run as one test of this tree.
include(ExternalProject)
set(arm64_tree "${PROJECT_BINARY_DIR}/arm64")
catalogo_deb_name(arm64 arm64_deb)
catalogo_tarball_name(aarch64 arm64_tarball)
set(arm64_deb "${arm64_tree}/${arm64_deb}")
set(arm64_tarball "${arm64_tree}/${arm64_tarball}.tar.gz")
ExternalProject_Add(catalogo-cd-arm64
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${arm64_tree}"
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -S "${PROJECT_SOURCE_DIR}" --preset arm64 -B "${arm64_tree}"
                    "-DBUILD_TESTING=${BUILD_TESTING}"
  INSTALL_COMMAND ${release_cpack} --config "${arm64_tree}/CPackConfig.cmake" -G DEB
                  -B "${arm64_tree}"
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS "${arm64_deb}" "${arm64_tarball}")
if(BUILD_TESTING)
  add_test(NAME arm64.tests
    COMMAND ${CMAKE_CTEST_COMMAND} --test-dir "${arm64_tree}" --output-on-failure
            --no-tests=error -j 2)
  set_tests_properties(arm64.tests PROPERTIES LABELS arm64 COST 30)
endif()

# What a release holds: one line an artifact.
catalogo_release_cpack(DEB "${CATALOGO_DEB_NAME}")
catalogo_release_artifact(catalogo-cd-tarball "${CATALOGO_TARBALL_FILE}")
catalogo_release_artifact(catalogo-cd-arm64 "${arm64_deb}")
catalogo_release_artifact(catalogo-cd-arm64 "${arm64_tarball}")
catalogo_release_artifact(catalogo-cd-windows "${CATALOGO_WINDOWS_ZIP}")
catalogo_release_artifact(catalogo-cd-windows "${CATALOGO_WINDOWS_MSI}")

add_custom_target(release ALL
  COMMAND ${CMAKE_COMMAND} -DDIST=${CATALOGO_RELEASE_DIR} "-DFILES=${CATALOGO_RELEASE_FILES}"
          -P "${PROJECT_SOURCE_DIR}/cmake/collect-release.cmake"
  COMMENT "Collecting the release in ${CATALOGO_RELEASE_DIR}"
  VERBATIM)
add_dependencies(release ${catalogo_release_targets})
