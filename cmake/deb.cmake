# The Debian package: the hardened program, linked against Debian's own
# libraries, with its manual pages and documents.

include(cmake/hardening.cmake)
include(CheckPIESupported)
check_pie_supported()
set_target_properties(catalogo-cd PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Depends of a cross-built .deb comes from Debian's own libraries of that
# architecture, installed beside the build machine's through multiarch.
if(CMAKE_CROSSCOMPILING)
  set(libraries libc6:${CATALOGO_DEB_ARCHITECTURE} libstdc++6:${CATALOGO_DEB_ARCHITECTURE})
  execute_process(COMMAND dpkg-query -W -f=\${db:Status-Status}\n ${libraries}
    OUTPUT_VARIABLE status ERROR_QUIET)
  string(REGEX MATCHALL "installed" installed "${status}")
  list(LENGTH installed installed)
  list(LENGTH libraries wanted)
  if(NOT installed EQUAL wanted)
    catalogo_debian_hint(hint ${libraries})
    message(FATAL_ERROR "The ${CATALOGO_DEB_ARCHITECTURE} .deb is linked against Debian's "
      "${CATALOGO_DEB_ARCHITECTURE} libraries: run `dpkg --add-architecture "
      "${CATALOGO_DEB_ARCHITECTURE}`, `apt-get update` and install the ${hint}.")
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CATALOGO_DEB_ARCHITECTURE})
set(CPACK_DEBIAN_FILE_NAME ${PROJECT_NAME}_${PROJECT_VERSION}_${CATALOGO_DEB_ARCHITECTURE}.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CATALOGO_MAINTAINER}")
# The summary, the project's description, is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CATALOGO_LONG_DESCRIPTION}")
# Depends comes from the libraries the program really links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# md5sums and the other control files 0644 whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CATALOGO_PROGRAM usr/${CMAKE_INSTALL_BINDIR}/catalogo-cd)
# Stripped as Debian strips a program (dh_strip): CPack's strip keeps the
# .comment section, the compiler's name and version, which Debian's programs
# lack. This runs after it, on the installed copy alone: the build's
# program, whose debug symbols the package beside it holds, is left whole.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:catalogo-cd>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")

# Its debug symbols, in a package of their own beside it, made from the
# unstripped program once CPack has made the .deb (cpack-post-build.cmake).
set(CPACK_CATALOGO_DBGSYM_ARGUMENTS "-DPROGRAM=${PROJECT_BINARY_DIR}/catalogo-cd"
  "-DOBJCOPY=${CMAKE_OBJCOPY}" "-DREADELF=${CMAKE_READELF}" -DNAME=${PROJECT_NAME}
  -DARCHITECTURE=${CATALOGO_DEB_ARCHITECTURE} "-DMAINTAINER=${CPACK_DEBIAN_PACKAGE_MAINTAINER}"
  -DEPOCH=${CATALOGO_SOURCE_DATE_EPOCH} -P "${PROJECT_SOURCE_DIR}/cmake/make-dbgsym.cmake")
set(CPACK_CATALOGO_DBGSYM_FILE_NAME
  ${PROJECT_NAME}-dbgsym_${PROJECT_VERSION}_${CATALOGO_DEB_ARCHITECTURE}.deb)
set(CATALOGO_PACKAGE_FILES ${CPACK_DEBIAN_FILE_NAME} ${CPACK_CATALOGO_DBGSYM_FILE_NAME})
set(CATALOGO_PACKAGE_DEPENDS cmake/make-dbgsym.cmake)
