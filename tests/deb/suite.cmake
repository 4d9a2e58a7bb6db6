# Fails unless SUITE, the Debian release the .debs are built on, is the one
# that MANIFEST's debian list marks as the release's own ("builds").
# usage: cmake -DSUITE=S -DMANIFEST=FILE -P suite.cmake
file(READ "${MANIFEST}" manifest)
string(JSON count LENGTH "${manifest}" debian)
set(builds)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON marked ERROR_VARIABLE absent GET "${manifest}" debian ${index} builds)
  if(NOT absent AND marked)
    string(JSON suite GET "${manifest}" debian ${index} suite)
    list(APPEND builds ${suite})
  endif()
endforeach()
if(NOT builds STREQUAL SUITE)
  message(FATAL_ERROR "The .debs are built on ${SUITE}, but ${MANIFEST} says the release is "
    "built on '${builds}': set CATALOGO_DEB_SUITE (packaging/deb/deb.cmake) and the manifest's "
    "\"builds\" alike.")
endif()
message(STATUS "The .debs are built on ${SUITE}, as the manifest says the release is.")
