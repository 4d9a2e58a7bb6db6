# The Windows installer of FOLDER/PACKAGE.zip's files, by wixl, as
# FOLDER/PACKAGE.msi; windows.cmake gives the -D settings. A COMMAND, CPack's
# that makes the ZIP, runs first, at the version it is given: so one command
# makes a tree's packages at any version. Signed as authenticode.cmake says;
# with SIGNATURES, an installer of a version that no release signed is left
# unsigned.
# usage: cmake -D... -P make-msi.cmake -- [COMMAND... [-D CPACK_PACKAGE_VERSION=V]] FOLDER
#
# wixl stamps a random package code and the clock's time, so two builds of
# the same files would differ: the code is derived from the content instead,
# the time is EPOCH's, the changelog's.

cmake_minimum_required(VERSION 3.25)

set(command)
set(after_dashes OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_dashes)
    list(APPEND command "${CMAKE_ARGV${i}}")
    if(CMAKE_ARGV${i} MATCHES "^CPACK_PACKAGE_VERSION=(.+)$")
      string(REPLACE "${VERSION}" "${CMAKE_MATCH_1}" PACKAGE "${PACKAGE}")
      set(VERSION "${CMAKE_MATCH_1}")
    endif()
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_dashes ON)
  endif()
endforeach()
list(POP_BACK command folder)
if(NOT folder)
  message(FATAL_ERROR "make-msi.cmake takes the packages' folder after --.")
endif()
if(command)
  execute_process(COMMAND ${command} "${folder}" COMMAND_ERROR_IS_FATAL ANY)
endif()
set(ZIP "${folder}/${PACKAGE}.zip")
set(OUTPUT "${folder}/${PACKAGE}.msi")

# The installer holds exactly the ZIP's files. wixl takes only paths relative
# to where it runs: what it reads is staged beside the installer.
set(STAGE "${OUTPUT}.stage")
set(files "${STAGE}/files")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${files}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${files}")
file(COPY_FILE "${ICON}" "${STAGE}/catalogo-cd.ico")

# Codes in the UpgradeCode's name space, which no other program's meet. One
# version, one product: a new version's major upgrade replaces the old one.
string(UUID product_code NAMESPACE ${UPGRADE_CODE} NAME "product ${VERSION}" TYPE SHA1 UPPER)
# One content, one package code: the version, the files, icon and source.
set(content "${VERSION}")
file(GLOB packed LIST_DIRECTORIES false "${files}/*")
list(SORT packed)
foreach(file IN LISTS packed ITEMS "${ICON}" "${WXS}")
  file(SHA256 "${file}" digest)
  string(APPEND content " ${digest}")
endforeach()
string(UUID package_code NAMESPACE ${UPGRADE_CODE} NAME "package ${content}" TYPE SHA1 UPPER)

# A clock stopped at EPOCH, in UTC, as wixl writes it.
set(clock)
if(EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
  string(TIMESTAMP time "%Y-%m-%d %H:%M:%S" UTC)
  set(clock "${FAKETIME}" -f "${time}")
endif()
set(made "${OUTPUT}.wixl")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${clock}
          "${WIXL}" --arch x64 -o "${made}"
          -D "Version=${VERSION}" -D "ProductCode=${product_code}" -D "UpgradeCode=${UPGRADE_CODE}"
          -D "Name=${NAME}" -D "Manufacturer=${VENDOR}" -D "Description=${DESCRIPTION}"
          -D SourceDir=files -D Icon=catalogo-cd.ico "${WXS}"
  WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)
# The summary's template too: wixl writes its own language there, 1033.
execute_process(
  COMMAND "${MSIBUILD}" "${made}" -s "${NAME}" "${VENDOR}" [[x64;1040]] "{${package_code}}"
  COMMAND_ERROR_IS_FATAL ANY)
include("${CMAKE_CURRENT_LIST_DIR}/authenticode.cmake")
if(SIGNATURES AND EXISTS "${SIGNATURES}/${PACKAGE}.msi.p7s")
  catalogo_authenticode_attach("${made}" "${SIGNATURES}/${PACKAGE}.msi.p7s")
elseif(SIGNATURES)
  message(STATUS "${PACKAGE}.msi is left unsigned: ${SIGNATURES} holds no signature of it.")
elseif(CERTIFICATE)
  catalogo_authenticode("${made}")
endif()
file(RENAME "${made}" "${OUTPUT}")
file(REMOVE_RECURSE "${STAGE}")
