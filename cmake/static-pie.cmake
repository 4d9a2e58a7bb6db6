# The program of the tarball and the RPM: hardened, and a static PIE, which
# runs on glibc- and musl-based systems alike and needs nothing of the system.
# It holds the C library and the C++ runtime: their notices, and how to
# relink it, go with it (CATALOGO_NOTICES).

include(cmake/hardening.cmake)
# Not POSITION_INDEPENDENT_CODE: CMake's -pie would override -static-pie.
target_compile_options(catalogo-cd PRIVATE -fPIE)
target_link_options(catalogo-cd PRIVATE -static-pie)

# A cross build links Debian's libc6-dev:<arch>, through multiarch and at the
# native one's stable update, not the cross compiler's copy under
# /usr/<triplet>, which stays at the release's first glibc. The compiler
# searches that copy's headers first: its list is given again without them,
# and -B and -L put the multiarch start files and archives first.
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
