# Fails where one of DOCS types a version: VERSION itself, or a download's
# name with a version in it (catalogo-cd-X.Y.Z..., catalogo-cd_X.Y.Z...).
# The version is typed once, in debian/changelog; the pages name the
# downloads with VERSION in its place, or by the site's names of no version.
# usage: cmake "-DDOCS=README.md;HACKING.md" -DVERSION=... -P no-version.cmake

cmake_minimum_required(VERSION 3.25)
string(REPLACE "." "\\." version "${VERSION}")
set(failed FALSE)
foreach(doc IN LISTS DOCS)
  file(READ "${doc}" text)
  string(REGEX MATCHALL "catalogo-cd[-_][0-9]+\\.[0-9]+\\.[0-9]+|[^0-9.]${version}[^0-9]" typed "${text}")
  if(typed)
    list(REMOVE_DUPLICATES typed)
    message(SEND_ERROR "${doc} types a version, which the changelog alone holds: ${typed}")
    set(failed TRUE)
  else()
    message(STATUS "${doc} types no version")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "a page types a version")
endif()
