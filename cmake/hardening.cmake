# The program built as Debian builds its packages: dpkg-buildflags' flags
# with every hardening feature on, for CATALOGO_DEB_ARCHITECTURE.

find_program(CATALOGO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT CATALOGO_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "The hardened builds take Debian's flags from dpkg-buildflags: install the "
    "Debian package dpkg-dev.")
endif()

foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            DEB_HOST_ARCH=${CATALOGO_DEB_ARCHITECTURE} ${CATALOGO_DPKG_BUILDFLAGS} --get ${kind}
    # From the source tree, as Debian runs it, so that its path maps to "."
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(debian_${kind} UNIX_COMMAND "${flags}")
endforeach()
string(JOIN " " shown ${debian_CPPFLAGS} ${debian_CXXFLAGS} ${debian_LDFLAGS})
message(STATUS "Hardened with: ${shown}")

# The folders' paths, in the debug information, would change the build ID
# that stays in the stripped program. dpkg-buildflags maps the source tree's
# only where its path needs no quoting (no space or accented letter): the
# same map again, as one argument, then the build folder's, which wins
# within it.
target_compile_options(catalogo-cd PRIVATE ${debian_CPPFLAGS} ${debian_CXXFLAGS}
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
target_link_options(catalogo-cd PRIVATE ${debian_LDFLAGS})
