# The tarball for any Linux distribution: the hardened program as a static
# PIE (no dynamic loader or shared library, so that it runs on glibc- and
# musl-based systems alike), with its manual pages and documents, in one
# folder laid out as an install prefix: unpacked into ~/.local without that
# folder, it installs for one user. Named after the processor as uname -m
# names it.

include(cmake/hardening.cmake)
# CMake's own PIE link flag, -pie, would override -static-pie: the flags are
# given here instead of POSITION_INDEPENDENT_CODE.
target_compile_options(catalogo-cd PRIVATE -fPIE)
target_link_options(catalogo-cd PRIVATE -static-pie)

# The C library linked in is Debian's own of the target architecture, as
# the native build's is: a cross build takes libc6-dev:<arch>, installed
# beside the build machine's through multiarch and at the same stable update,
# not the cross compiler's own copy under /usr/<triplet>
# (libc6-dev-<arch>-cross), which stays at the release's first glibc. The
# compiler searches that copy's headers before the multiarch ones, so its
# list is given again without them; -B and -L put the multiarch start files
# and archives first.
if(CMAKE_CROSSCOMPILING)
  set(multiarch_lib /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  if(NOT EXISTS ${multiarch_lib}/libc.a)
    message(FATAL_ERROR "The ${CMAKE_SYSTEM_PROCESSOR} tarball links Debian's C library of that "
      "architecture: run `dpkg --add-architecture ARCH`, `apt-get update` and install "
      "libc6-dev:ARCH (arm64 for aarch64).")
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -x c++ -E -v -
    INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE search COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ".*#include <...> search starts here:\n(.*)\nEnd of search list.*" "\\1"
    search "${search}")
  string(REGEX REPLACE "[ \n]+" ";" search "${search}")
  set(include_options -nostdinc)
  foreach(folder IN LISTS search)
    if(folder)
      file(REAL_PATH "${folder}" folder)
      if(NOT folder STREQUAL "/usr/${CMAKE_LIBRARY_ARCHITECTURE}/include")
        list(APPEND include_options "SHELL:-isystem ${folder}")
      endif()
    endif()
  endforeach()
  target_compile_options(catalogo-cd PRIVATE ${include_options})
  target_link_options(catalogo-cd PRIVATE -B${multiarch_lib}/ -L${multiarch_lib})
endif()

set(CPACK_GENERATOR TGZ)
# A tarball keeps the owners of the files it packs: under fakeroot every
# entry is root's, whoever builds.
find_program(CATALOGO_FAKEROOT fakeroot)
if(NOT CATALOGO_FAKEROOT)
  message(FATAL_ERROR "The tarball's entries are made root's by fakeroot: install fakeroot.")
endif()
set(CATALOGO_CPACK_LAUNCHER ${CATALOGO_FAKEROOT})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}-linux)
# The folder is the install prefix rather than CPack's top-level folder, so
# that it is an entry of its own, made 0755 like every other directory.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /${CPACK_PACKAGE_FILE_NAME})
set(CATALOGO_PACKAGE_FILES ${CPACK_PACKAGE_FILE_NAME}.tar.gz)
set(CATALOGO_PROGRAM ${CMAKE_INSTALL_BINDIR}/catalogo-cd)
# The static program holds the C library and the C++ runtime: their notices,
# and how to relink it with another C library, go with it.
set(CATALOGO_NOTICES "${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES")
catalogo_install_files(${CMAKE_INSTALL_DOCDIR} "${CATALOGO_NOTICES}")
