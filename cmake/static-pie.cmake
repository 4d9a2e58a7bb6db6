# The program of the packages for any Linux distribution, the tarball and
# the RPM: hardened, and a static PIE (no dynamic loader or shared library,
# so that it runs on glibc- and musl-based systems alike, and an RPM needs
# nothing of the system it installs on). Both packages hold the same bytes.
# The static program holds the C library and the C++ runtime: their notices,
# and how to relink it with another C library, go with it, in the package's
# documents (CATALOGO_NOTICES).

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
    message(FATAL_ERROR "The ${CMAKE_SYSTEM_PROCESSOR} static program links Debian's C library of that "
      "architecture: run `dpkg --add-architecture ${CATALOGO_DEB_ARCHITECTURE}`, `apt-get update` "
      "and install the Debian package libc6-dev:${CATALOGO_DEB_ARCHITECTURE}.")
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

set(CATALOGO_NOTICES "${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES")
catalogo_install_files(${CMAKE_INSTALL_DOCDIR} "${CATALOGO_NOTICES}")
