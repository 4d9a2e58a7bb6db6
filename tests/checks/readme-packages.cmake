# Fails unless DOC names, as "the packages `A`, `B` and `C`", the Debian
# packages that MANIFEST gives the test command as required (the default
# preset's "required"), and no other: the README types the list that CI
# installs on a newcomer's machine.
# usage: cmake -DDOC=README.md -DMANIFEST=packaging/manifest.json -P readme-packages.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../packaging/manifest.cmake)
file(READ "${MANIFEST}" manifest)
catalogo_manifest_preset(entry "${manifest}" default)
set(required)
string(JSON count ERROR_VARIABLE none LENGTH "${entry}" required)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(item RANGE ${last})
    string(JSON package GET "${entry}" required ${item})
    list(APPEND required "${package}")
  endforeach()
endif()
if(NOT required)
  message(FATAL_ERROR "${MANIFEST} gives the default preset no required packages")
endif()

file(READ "${DOC}" text)
# A line end may stand for any blank.
string(REGEX MATCH "the packages (`[^`]+`,[ \n]+)*(`[^`]+`[ \n]+and[ \n]+)?`[^`]+`" phrase "${text}")
string(REGEX MATCHALL "`[^`]+`" named "${phrase}")
string(REPLACE "`" "" named "${named}")
list(SORT named)
list(SORT required)
if(NOT named STREQUAL required)
  string(REPLACE ";" ", " named "${named}")
  string(REPLACE ";" ", " required "${required}")
  message(FATAL_ERROR "${DOC} names the packages [${named}] for the test command, "
    "not those that ${MANIFEST} requires: [${required}]")
endif()
message(STATUS "${DOC} names the packages that ${MANIFEST} requires for the test command")
