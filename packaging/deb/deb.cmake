# The Debian packages, built as Debian builds its own: debian/ makes them
# with debhelper from the source package, which build-deb.sh makes of
# this source tree's commit and builds with sbuild, in a root of Debian's
# packages alone, for this tree's architecture (cross-built where it is not
# this machine's), as any user. The .deb, its debug symbols and the build's
# .buildinfo are this tree's packages; a native tree's, the source package
# and the keyring package too. The tree builds no program of its own: the
# .buildinfo and the .deb's Depends tell the bill of materials what built
# the .deb's and what it runs with.

# The architecture of the .debs: this machine's, or another, which sbuild
# cross-builds for in a root of this machine's packages and the other's
# libraries. The tree itself builds nothing for it.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE native
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(CATALOGO_DEB_ARCHITECTURE "${native}" CACHE STRING
  "Debian's name of the architecture the .debs are built for (the arm64-deb preset: arm64)")
execute_process(COMMAND dpkg-architecture --host-arch ${CATALOGO_DEB_ARCHITECTURE}
  --query DEB_HOST_GNU_TYPE OUTPUT_VARIABLE CATALOGO_DEB_GNU_TYPE OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE unknown ERROR_QUIET)
if(unknown OR NOT CATALOGO_DEB_GNU_TYPE)
  message(FATAL_ERROR "CATALOGO_DEB_ARCHITECTURE is Debian's name of an architecture, such as "
    "amd64 or arm64, not '${CATALOGO_DEB_ARCHITECTURE}' (dpkg-architecture --list-known).")
endif()
set(CATALOGO_DEB_FOREIGN OFF)
if(NOT CATALOGO_DEB_ARCHITECTURE STREQUAL native)
  set(CATALOGO_DEB_FOREIGN ON)
  # What built the program, for the bill of materials: the cross root's
  # compiler and linker, by the names it gives them.
  set(CATALOGO_TOOLS /usr/bin/${CATALOGO_DEB_GNU_TYPE}-g++ /usr/bin/${CATALOGO_DEB_GNU_TYPE}-ld
    ${CMAKE_COMMAND})
endif()

find_program(CATALOGO_MMDEBSTRAP mmdebstrap)
find_program(CATALOGO_SBUILD sbuild)
if(NOT CATALOGO_MMDEBSTRAP OR NOT CATALOGO_SBUILD)
  message(FATAL_ERROR "The .debs are built from the source package by sbuild, in a root that "
    "mmdebstrap makes: install the Debian packages mmdebstrap and sbuild.")
endif()

# The Debian release whose packages the roots are made of: the one the
# release is built on, which its manifest names too (the test deb.suite
# holds them together).
set(CATALOGO_DEB_SUITE bookworm CACHE STRING "The Debian release the .debs are built on")

# The tarballs of the build roots, one for each architecture and set of
# build dependencies, are kept for every tree and the release's rebuild:
# making one is mostly downloading.
set(CATALOGO_BUILD_ROOTS "${PROJECT_SOURCE_DIR}/build/debian" CACHE PATH
  "Where the tarballs of the Debian roots that the .debs are built in are kept")

# A build's record, its .buildinfo, lies in packages/debian/ (build-deb.sh),
# apart from the packages, which a rebuild makes again byte for byte.
list(TRANSFORM CATALOGO_PACKAGE_FILES PREPEND debian/ REGEX "\\.buildinfo$")
# The tree whose downloads hold the source package makes it too, and the
# keyring package, the same for every architecture, where there is a key.
set(CATALOGO_MAIN_PACKAGE_OPTIONS)
catalogo_pick(dsc CATALOGO_PACKAGE_FILES "\\.dsc$")
if(dsc)
  list(APPEND CATALOGO_MAIN_PACKAGE_OPTIONS --source)
endif()
# The native build runs the package's autopkgtest too, in a testbed of the
# build's tarball, where the installed program can run, as a tree's tests
# do. For root, util-linux 2.38's unshare --map-auto, which its backend
# runs, takes the first line of /etc/subuid whose name is not a number (a
# name reads as uid 0). CATALOGO_AUTOPKGTEST_SKIPPED says why it does not.
set(CATALOGO_AUTOPKGTEST_SKIPPED)
if(NOT CATALOGO_DEB_FOREIGN AND (NOT DEFINED BUILD_TESTING OR BUILD_TESTING))
  find_program(CATALOGO_AUTOPKGTEST autopkgtest)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(first_range)
  if(uid STREQUAL "0" AND EXISTS /etc/subuid)
    file(STRINGS /etc/subuid first_range LIMIT_COUNT 1)
  endif()
  if(NOT CATALOGO_AUTOPKGTEST)
    set(CATALOGO_AUTOPKGTEST_SKIPPED "autopkgtest not found (Debian package autopkgtest)")
  elseif(uid STREQUAL "0" AND NOT first_range MATCHES "^root:")
    set(CATALOGO_AUTOPKGTEST_SKIPPED
      "as root, autopkgtest's unshare backend needs root's range first in /etc/subuid and /etc/subgid")
  else()
    list(APPEND CATALOGO_MAIN_PACKAGE_OPTIONS --autopkgtest)
  endif()
endif()
set(CATALOGO_PACKAGE_COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/build-deb.sh" "${PROJECT_SOURCE_DIR}"
  ${CATALOGO_DEB_ARCHITECTURE} ${CATALOGO_DEB_SUITE} "${CATALOGO_BUILD_ROOTS}"
  "--keys=${CATALOGO_PUBLIC_KEYS}")
set(CATALOGO_VERSION_OPTION --version=)
set(CATALOGO_PROGRAM usr/bin/catalogo-cd)
# The source package holds the tree's files: they are what the packages
# depend on, the build's tools aside.
file(GLOB_RECURSE CATALOGO_PACKAGE_DEPENDS CONFIGURE_DEPENDS LIST_DIRECTORIES false
  RELATIVE "${PROJECT_SOURCE_DIR}" debian/* man/* cmake/* packaging/* tests/*)
list(FILTER CATALOGO_PACKAGE_DEPENDS EXCLUDE REGEX "node_modules|__pycache__")
list(APPEND CATALOGO_PACKAGE_DEPENDS main.cpp CMakeLists.txt CMakePresets.json README.md LICENSE
  ${CATALOGO_PUBLIC_KEY_FILES})
