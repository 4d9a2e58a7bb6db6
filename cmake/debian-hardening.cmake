# Builds the program the way Debian builds its own packages: the flags come
# from dpkg-buildflags with every hardening feature on (stack protector,
# _FORTIFY_SOURCE, full RELRO with immediate binding), and the program is a PIE.
# With CATALOGO_STATIC_PIE it is a static PIE: the same flags, and no dynamic
# loader or shared library, so that it runs on any Linux distribution, glibc-
# or musl-based alike.

option(CATALOGO_DEBIAN_HARDENING "Build the program with Debian's hardening flags" OFF)
if(NOT CATALOGO_DEBIAN_HARDENING)
  if(CATALOGO_STATIC_PIE)
    message(FATAL_ERROR "CATALOGO_STATIC_PIE needs CATALOGO_DEBIAN_HARDENING: the static PIE is hardened too.")
  endif()
  return()
endif()

find_program(CATALOGO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT CATALOGO_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "Debian's hardening flags come from dpkg-buildflags: install dpkg-dev.")
endif()
# The flags for the architecture built for, which a cross build is not on.
set(arch_environment)
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(arch_environment DEB_HOST_ARCH=${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${arch_environment}
            ${CATALOGO_DPKG_BUILDFLAGS} --get ${kind}
    # Run from the source tree, as Debian does, so that its path maps to "."
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(debian_${kind} UNIX_COMMAND "${flags}")
endforeach()
if(CATALOGO_STATIC_PIE)
  # CMake's own PIE link flag, -pie, would override -static-pie.
  list(APPEND debian_CXXFLAGS -fPIE)
  list(APPEND debian_LDFLAGS -static-pie)
endif()
string(JOIN " " shown ${debian_CPPFLAGS} ${debian_CXXFLAGS} ${debian_LDFLAGS})
message(STATUS "Hardened with: ${shown}")

# The build folder, too, may lie anywhere: its path, written into the debug
# information, would change the build ID that stays in the stripped program.
target_compile_options(catalogo-cd PRIVATE ${debian_CPPFLAGS} ${debian_CXXFLAGS}
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
target_link_options(catalogo-cd PRIVATE ${debian_LDFLAGS})
if(NOT CATALOGO_STATIC_PIE)
  include(CheckPIESupported)
  check_pie_supported()
  set_target_properties(catalogo-cd PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()
