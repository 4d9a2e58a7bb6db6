# Fails unless every file name of a download in README (catalogo-cd-X.Y.Z...
# or catalogo-cd_X.Y.Z...) carries VERSION, and at least one is there.
# usage: cmake -DREADME=... -DVERSION=... -P readme-version.cmake

cmake_minimum_required(VERSION 3.25)
file(READ "${README}" text)
string(REGEX MATCHALL "catalogo-cd[-_][0-9]+\\.[0-9]+\\.[0-9]+" names "${text}")
if(NOT names)
  message(FATAL_ERROR "${README} names no download")
endif()
list(REMOVE_DUPLICATES names)
set(stale ${names})
list(FILTER stale EXCLUDE REGEX "^catalogo-cd[-_]${VERSION}$")
if(stale)
  message(FATAL_ERROR "${README} names downloads of another version than ${VERSION}: ${stale}")
endif()
message(STATUS "${README}: the downloads' names carry ${VERSION}")
