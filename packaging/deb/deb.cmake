# The .debs, built as Debian builds its own: build-deb.sh makes the source
# package of this tree's commit and builds it with sbuild, as any user, for
# this machine's architecture or another (cross-built). The tree compiles
# nothing: the .buildinfo and the .deb's Depends tell the bill of materials
# what built the program and what it runs with.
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
  # What built the program: the cross root's compiler and linker.
  set(CATALOGO_TOOLS /usr/bin/${CATALOGO_DEB_GNU_TYPE}-g++ /usr/bin/${CATALOGO_DEB_GNU_TYPE}-ld
    ${CMAKE_COMMAND})
endif()

find_program(CATALOGO_MMDEBSTRAP mmdebstrap)
find_program(CATALOGO_SBUILD sbuild)
if(NOT CATALOGO_MMDEBSTRAP OR NOT CATALOGO_SBUILD)
  message(FATAL_ERROR "The .debs are built from the source package by sbuild, in a root that "
    "mmdebstrap makes: install the Debian packages mmdebstrap and sbuild.")
endif()

# The release is built on it too, as the manifest says (the test deb.suite).
set(CATALOGO_DEB_SUITE bookworm CACHE STRING "The Debian release the .debs are built on")

# Kept for every tree and the release's rebuild: making one is mostly downloading.
set(CATALOGO_BUILD_ROOTS "${PROJECT_SOURCE_DIR}/build/debian" CACHE PATH
  "Where the tarballs of the Debian roots that the .debs are built in are kept")

# A build's record lies apart from the packages, which a rebuild makes again.
list(TRANSFORM CATALOGO_PACKAGE_FILES PREPEND debian/ REGEX "\\.buildinfo$")
# The tree whose downloads hold the source package makes it too.
catalogo_pick(dsc CATALOGO_PACKAGE_FILES "\\.dsc$")
if(dsc)
  list(APPEND CATALOGO_MAIN_PACKAGE_OPTIONS --source)
endif()
# The native build runs the autopkgtest too, in a testbed of the build's
# tarball. For root, util-linux 2.38's unshare --map-auto, which its backend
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
# The source package holds the tree's files, which the packages depend on.
file(GLOB_RECURSE CATALOGO_PACKAGE_DEPENDS CONFIGURE_DEPENDS LIST_DIRECTORIES false
  RELATIVE "${PROJECT_SOURCE_DIR}" debian/* man/* cmake/* packaging/* tests/*)
list(FILTER CATALOGO_PACKAGE_DEPENDS EXCLUDE REGEX "node_modules|__pycache__")
list(APPEND CATALOGO_PACKAGE_DEPENDS main.cpp CMakeLists.txt CMakePresets.json README.md LICENSE
  ${CATALOGO_PUBLIC_KEY_FILES})
