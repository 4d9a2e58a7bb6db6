# The Debian packages of what configure and the tests look for, read from
# build-depends.txt, so that a message about a missing tool says what to
# install without a copy of the package's name. A name is a package of one of
# the file's preset lines, or a command, pkg-config module or CMake package
# that one of its "# PACKAGE provides NAME..." lines gives to such a package.

set(CATALOGO_BUILD_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/build-depends.txt")

# Sets VAR to the Debian packages that provide NAMES, each package once, in
# the order of NAMES. A name that the file does not give stops configure: its
# package belongs in the file first.
function(catalogo_debian_packages var)
  file(STRINGS "${CATALOGO_BUILD_DEPENDS}" lines)
  set(listed)
  set(provided)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9-]+:([^#]*)")
      separate_arguments(words UNIX_COMMAND "${CMAKE_MATCH_1}")
      list(APPEND listed ${words})
    elseif(line MATCHES "^# ([a-z0-9][a-z0-9.+:-]*) provides ([^#]+)$")
      set(package "${CMAKE_MATCH_1}")
      separate_arguments(names UNIX_COMMAND "${CMAKE_MATCH_2}")
      foreach(name IN LISTS names)
        list(APPEND provided "${name}=${package}")
      endforeach()
    endif()
  endforeach()
  set(packages)
  foreach(name IN LISTS ARGN)
    set(package)
    foreach(entry IN LISTS provided)
      if(entry MATCHES "^(.*)=(.*)$" AND CMAKE_MATCH_1 STREQUAL name)
        set(package "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    if(NOT package)
      set(package "${name}")
    endif()
    # A package that provides a name must itself be one that a preset needs.
    if(NOT package IN_LIST listed)
      message(FATAL_ERROR "cmake/build-depends.txt names no Debian package of ${name}: "
        "add its package to the line of each preset that needs it, with a "
        "\"# PACKAGE provides ${name}\" line where the names differ.")
    endif()
    list(APPEND packages "${package}")
  endforeach()
  list(REMOVE_DUPLICATES packages)
  set(${var} ${packages} PARENT_SCOPE)
endfunction()

# Sets VAR to what a message says to install for NAMES: "Debian package P",
# or "Debian packages P, Q and R".
function(catalogo_debian_hint var)
  catalogo_debian_packages(packages ${ARGN})
  list(POP_BACK packages last)
  if(packages)
    list(JOIN packages ", " others)
    set(${var} "Debian packages ${others} and ${last}" PARENT_SCOPE)
  else()
    set(${var} "Debian package ${last}" PARENT_SCOPE)
  endif()
endfunction()
