# Builds the Windows installer from the files of the ZIP, with wixl.
# usage: cmake -DWXS=... -DICON=... -DWIXL=... -DMSIBUILD=... -DFAKETIME=...
#              -DNAME=... -DVENDOR=... -DDESCRIPTION=... -DUPGRADE_CODE=...
#              -DVERSION=... -DPACKAGE=<the packages' name, without .zip>
#              -DEPOCH=<SOURCE_DATE_EPOCH, or empty>
#              [-DOSSLSIGNCODE=... -DCERTIFICATE=... -DKEY=... [-DTIMESTAMP_URL=...]
#               [-DKEEP=...]] [-DOSSLSIGNCODE=... -DSIGNATURES=<folder> [-DCA=...]]
#              -P make-msi.cmake -- [COMMAND... [-D CPACK_PACKAGE_VERSION=V]] FOLDER
# The installer of FOLDER/PACKAGE.zip, as FOLDER/PACKAGE.msi. With a
# COMMAND, CPack's that makes the ZIP in FOLDER, that command first, at the
# version it is given, if another than VERSION: so one command makes all of a
# tree's packages at any version (windows.cmake).
# With CERTIFICATE, the installer is signed with Authenticode (authenticode.cmake),
# timestamped with TIMESTAMP_URL. With SIGNATURES instead, the signature of a
# release's installer of this name, SIGNATURES/<its file name>.p7s, is attached to
# it; an installer of another version, which no release signed, is left
# unsigned.
#
# wixl gives every package a random package code and stamps it with the
# clock, so two builds of the same files would differ. The package code is
# derived here from what the package holds instead, and the time is EPOCH's,
# the date of the changelog's top entry.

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

# The installer holds exactly the ZIP's files, byte for byte. wixl takes only
# paths relative to where it runs, so everything it reads is put in a stage
# beside the installer: the files in files/, and the icon.
set(STAGE "${OUTPUT}.stage")
set(files "${STAGE}/files")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${files}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${files}")
file(COPY_FILE "${ICON}" "${STAGE}/catalogo-cd.ico")

# The other codes are derived in the UpgradeCode's name space, so that they
# cannot meet another program's. One version, one product: a rebuild of a
# version is the same product, a new version a new one, which the old one's
# major upgrade then replaces.
string(UUID product_code NAMESPACE ${UPGRADE_CODE} NAME "product ${VERSION}" TYPE SHA1 UPPER)
# One content, one package: any change to a file, the icon, the installer's
# source or the version makes a new package code.
set(content "${VERSION}")
file(GLOB packed LIST_DIRECTORIES false "${files}/*")
list(SORT packed)
foreach(file IN LISTS packed ITEMS "${ICON}" "${WXS}")
  file(SHA256 "${file}" digest)
  string(APPEND content " ${digest}")
endforeach()
string(UUID package_code NAMESPACE ${UPGRADE_CODE} NAME "package ${content}" TYPE SHA1 UPPER)

# A clock stopped at that time, in UTC, as wixl writes it; without a date the
# clock's own time.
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
# Also the summary's template: wixl writes its own language there, 1033.
# The template's ; is kept whole by the brackets of a bracket argument.
execute_process(
  COMMAND "${MSIBUILD}" "${made}" -s "${NAME}" "${VENDOR}" [[x64;1040]] "{${package_code}}"
  COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(name "${OUTPUT}" NAME)
if(SIGNATURES)
  if(EXISTS "${SIGNATURES}/${name}.p7s")
    include("${CMAKE_CURRENT_LIST_DIR}/authenticode.cmake")
    catalogo_authenticode_attach("${made}" "${SIGNATURES}/${name}.p7s")
  else()
    message(STATUS "${name} is left unsigned: ${SIGNATURES} holds no signature of it.")
  endif()
elseif(CERTIFICATE)
  include("${CMAKE_CURRENT_LIST_DIR}/authenticode.cmake")
  catalogo_authenticode("${made}")
endif()
file(RENAME "${made}" "${OUTPUT}")
file(REMOVE_RECURSE "${STAGE}")
