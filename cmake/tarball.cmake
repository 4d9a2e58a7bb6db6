# The tarball for any Linux distribution: the same project built again, in a
# tree of its own, as a static PIE (CATALOGO_STATIC_PIE), and packed by that
# tree's CPack from the same install rules. The .deb keeps its dynamic program.
# Sets CATALOGO_TARBALL_TREE to that tree and CATALOGO_TARBALL_FILE to the
# tarball, which lands beside the .deb.

# CPack's archives keep the owners of the files they pack; under fakeroot
# every file is root's, whoever builds.
find_program(CATALOGO_FAKEROOT fakeroot)
if(NOT CATALOGO_FAKEROOT)
  message(FATAL_ERROR "The tarball's entries are made root's by fakeroot: install fakeroot.")
endif()

include(ExternalProject)
set(CATALOGO_TARBALL_TREE "${PROJECT_BINARY_DIR}/tarball")
set(CATALOGO_TARBALL_FILE "${PROJECT_BINARY_DIR}/${CATALOGO_TARBALL_NAME}.tar.gz")
set(toolchain)
if(CMAKE_TOOLCHAIN_FILE)
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}")
endif()
ExternalProject_Add(catalogo-cd-tarball
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${CATALOGO_TARBALL_TREE}"
  CMAKE_ARGS
    ${toolchain}
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
    -DCATALOGO_DEBIAN_HARDENING=ON
    -DCATALOGO_STATIC_PIE=ON
    -DCATALOGO_WINDOWS=OFF
    -DBUILD_TESTING=OFF
  INSTALL_COMMAND ${CATALOGO_FAKEROOT} ${CMAKE_CPACK_COMMAND}
                  --config "${CATALOGO_TARBALL_TREE}/CPackConfig.cmake" -B "${CATALOGO_TARBALL_TREE}"
          COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CATALOGO_TARBALL_TREE}/${CATALOGO_TARBALL_NAME}.tar.gz"
                  "${CATALOGO_TARBALL_FILE}"
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS "${CATALOGO_TARBALL_FILE}")
message(STATUS "Tarball for any Linux: ${CATALOGO_TARBALL_FILE}")
