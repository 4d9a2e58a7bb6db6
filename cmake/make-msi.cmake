# Builds the Windows installer from the files of the ZIP, with wixl.
# usage: cmake -DWXS=... -DICON=... -DZIP=... -DWIXL=... -DMSIBUILD=...
#              -DFAKETIME=... -DVERSION=... -DEPOCH=<SOURCE_DATE_EPOCH, or empty>
#              -DSTAGE=<scratch folder> -DOUTPUT=<the .msi> -P make-msi.cmake
#
# wixl gives every package a random package code and stamps it with the
# clock, so two builds of the same files would differ. The package code is
# derived here from what the package holds instead, and the time is EPOCH's,
# the date of the changelog's top entry.

cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
endfunction()

# The installer holds exactly the ZIP's files, byte for byte. wixl takes only
# paths relative to where it runs, so everything it reads is put in STAGE:
# the files in files/, and the icon.
set(files "${STAGE}/files")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${files}")
run(${CMAKE_COMMAND} -E chdir "${files}" ${CMAKE_COMMAND} -E tar xf "${ZIP}")
file(COPY_FILE "${ICON}" "${STAGE}/catalogo-cd.ico")

# The other codes are derived in the UpgradeCode's name space, so that they
# cannot meet another program's.
file(STRINGS "${WXS}" line REGEX "UpgradeCode=\"[0-9A-F-]+\"")
string(REGEX REPLACE ".*UpgradeCode=\"([0-9A-F-]+)\".*" "\\1" upgrade_code "${line}")
string(LENGTH "${upgrade_code}" length)
if(NOT length EQUAL 36)
  message(FATAL_ERROR "no UpgradeCode found in ${WXS}")
endif()
# One version, one product: a rebuild of a version is the same product, a new
# version a new one, which the old one's major upgrade then replaces.
string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${VERSION}" TYPE SHA1 UPPER)
# One content, one package: any change to a file, the icon, the installer's
# source or the version makes a new package code.
set(content "${VERSION}")
foreach(file IN ITEMS "${files}/catalogo-cd.exe" "${files}/LEGGIMI.txt" "${files}/LICENSE.txt"
                      "${ICON}" "${WXS}")
  file(SHA256 "${file}" digest)
  string(APPEND content " ${digest}")
endforeach()
string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${content}" TYPE SHA1 UPPER)

# A clock stopped at that time, in UTC, as wixl writes it; without a date the
# clock's own time.
set(clock)
if(EPOCH)
  execute_process(COMMAND date -u -d "@${EPOCH}" "+%Y-%m-%d %H:%M:%S"
    OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(clock "${FAKETIME}" -f "${time}")
endif()
set(unsigned "${OUTPUT}.wixl")
run(${CMAKE_COMMAND} -E env TZ=UTC ${clock}
    "${WIXL}" --arch x64 -o "${unsigned}"
    -D "Version=${VERSION}" -D "ProductCode=${product_code}"
    -D SourceDir=files -D Icon=catalogo-cd.ico "${WXS}")
# Also the summary's template: wixl writes its own language there, 1033.
# (Called directly: passed through run() the template's ; would split it.)
execute_process(COMMAND "${MSIBUILD}" "${unsigned}" -s "Catalogo CD" "the catalogo-cd authors"
                        "x64;1040" "{${package_code}}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msibuild could not set the summary of ${unsigned}")
endif()
file(RENAME "${unsigned}" "${OUTPUT}")
