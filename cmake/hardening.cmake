# Builds the program the way Debian builds its own packages: the flags come
# from dpkg-buildflags with every hardening feature on (stack protector,
# _FORTIFY_SOURCE, full RELRO with immediate binding), for the architecture
# built for, CATALOGO_DEB_ARCHITECTURE (packaging.cmake).

find_program(CATALOGO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT CATALOGO_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "The hardened builds take Debian's flags from dpkg-buildflags: install the "
    "Debian package dpkg-dev.")
endif()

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

# The source and build folders may lie anywhere: their paths, written into
# the debug information, would change the build ID that stays in the
# stripped program. dpkg-buildflags maps the source tree's alone, and not
# where its path holds a character outside [-+:.0-9a-zA-Z~/_], a space or
# an accented letter, which its flags could not quote: the same map is
# given here, as one argument, before the build folder's, whose own map
# takes precedence within it as it does after dpkg's.
target_compile_options(catalogo-cd PRIVATE ${debian_CPPFLAGS} ${debian_CXXFLAGS}
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
target_link_options(catalogo-cd PRIVATE ${debian_LDFLAGS})
