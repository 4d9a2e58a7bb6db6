# The Debian packages of what configure and the tests look for, read from
# the release's manifest (release/manifest.json), so that a message about a
# missing tool says what to install without a copy of the package's name. A
# name is a package that a preset of the manifest needs, or a command,
# pkg-config module or CMake package that its "provides" gives to one.

set(CATALOGO_MANIFEST "${CMAKE_CURRENT_LIST_DIR}/../release/manifest.json")

# Appends to VAR the strings of the JSON array at PATH... of MANIFEST.
function(catalogo_json_strings var manifest)
  set(strings ${${var}})
  string(JSON count LENGTH "${manifest}" ${ARGN})
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON string GET "${manifest}" ${ARGN} ${index})
      list(APPEND strings "${string}")
    endforeach()
  endif()
  set(${var} ${strings} PARENT_SCOPE)
endfunction()

# Sets VAR to the Debian packages that provide NAMES, each package once, in
# the order of NAMES. A name that the manifest does not give stops
# configure: its package belongs in the manifest first.
function(catalogo_debian_packages var)
  file(READ "${CATALOGO_MANIFEST}" manifest)
  # Every package a preset or the release needs.
  set(listed)
  string(JSON count LENGTH "${manifest}" presets)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    catalogo_json_strings(listed "${manifest}" presets ${index} needs)
  endforeach()
  catalogo_json_strings(listed "${manifest}" release needs)
  set(packages)
  foreach(name IN LISTS ARGN)
    string(JSON package ERROR_VARIABLE unprovided GET "${manifest}" provides "${name}")
    if(unprovided)
      set(package "${name}")
    endif()
    # A package that provides a name must itself be one that a preset needs.
    if(NOT package IN_LIST listed)
      message(FATAL_ERROR "release/manifest.json names no Debian package of ${name}: "
        "add its package to the needs of each preset that needs it, with an entry "
        "of \"provides\" where the names differ.")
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
