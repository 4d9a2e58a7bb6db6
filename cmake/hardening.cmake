# Builds the program the way Debian builds its own packages: the flags come
# from dpkg-buildflags with every hardening feature on (stack protector,
# _FORTIFY_SOURCE, full RELRO with immediate binding), for the architecture
# built for. Sets CATALOGO_DEB_ARCHITECTURE, Debian's name of that
# architecture, which a cross build is not on.

find_program(CATALOGO_DPKG_ARCHITECTURE dpkg-architecture)
find_program(CATALOGO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT CATALOGO_DPKG_ARCHITECTURE OR NOT CATALOGO_DPKG_BUILDFLAGS)
  set(hint "Debian package dpkg-dev")
  message(FATAL_ERROR "The hardened builds take Debian's flags and architecture names from "
    "dpkg-buildflags and dpkg-architecture: install the ${hint}.")
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CATALOGO_DPKG_ARCHITECTURE} --host-type ${target} --query DEB_HOST_ARCH
  OUTPUT_VARIABLE CATALOGO_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)

foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            DEB_HOST_ARCH=${CATALOGO_DEB_ARCHITECTURE} ${CATALOGO_DPKG_BUILDFLAGS} --get ${kind}
    # Run from the source tree, as Debian does, so that its path maps to "."
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(debian_${kind} UNIX_COMMAND "${flags}")
endforeach()
string(JOIN " " shown ${debian_CPPFLAGS} ${debian_CXXFLAGS} ${debian_LDFLAGS})
message(STATUS "Hardened with: ${shown}")

# The build folder, too, may lie anywhere: its path, written into the debug
# information, would change the build ID that stays in the stripped program.
target_compile_options(catalogo-cd PRIVATE ${debian_CPPFLAGS} ${debian_CXXFLAGS}
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
target_link_options(catalogo-cd PRIVATE ${debian_LDFLAGS})
