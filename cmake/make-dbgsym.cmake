# Makes the debug symbols package of the .deb's program, as Debian's own
# builds do (dh_strip's -dbgsym packages): the program's debugging sections,
# kept apart by objcopy, under /usr/lib/debug/.build-id/, where gdb finds
# them by the program's build ID; its documents are the .deb's, which it
# depends on, through the link /usr/share/doc/NAME-dbgsym -> NAME, as
# dh_strip makes it. The .deb's program is stripped when CPack installs it;
# this package is made from the unstripped build.
# usage: cmake -DPROGRAM=<the unstripped program> -DOBJCOPY=... -DREADELF=...
#              -DNAME=<the .deb's Package> -DVERSION=... -DARCHITECTURE=...
#              -DMAINTAINER=... -DEPOCH=<SOURCE_DATE_EPOCH> -DSTAGE=<scratch folder>
#              -DOUTPUT=<the .deb> -P make-dbgsym.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${READELF}" --notes "${PROGRAM}"
  OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "${PROGRAM} has no build ID, by which gdb would find its debug symbols.")
endif()
set(build_id "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
set(debug_dir usr/lib/debug/.build-id/${CMAKE_MATCH_1})
set(debug_file ${debug_dir}/${CMAKE_MATCH_2}.debug)

file(REMOVE_RECURSE "${STAGE}")
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${STAGE}/DEBIAN" "${STAGE}/${debug_dir}" "${STAGE}/usr/share/doc" "${output_dir}")
file(CREATE_LINK ${NAME} "${STAGE}/usr/share/doc/${NAME}-dbgsym" SYMBOLIC)
execute_process(COMMAND "${OBJCOPY}" --only-keep-debug --compress-debug-sections
  "${PROGRAM}" "${STAGE}/${debug_file}" COMMAND_ERROR_IS_FATAL ANY)
file(MD5 "${STAGE}/${debug_file}" md5)
file(WRITE "${STAGE}/DEBIAN/md5sums" "${md5}  ${debug_file}\n")
file(SIZE "${STAGE}/${debug_file}" size)
math(EXPR kibibytes "(${size} + 1023) / 1024")
file(WRITE "${STAGE}/DEBIAN/control" "Package: ${NAME}-dbgsym
Source: ${NAME}
Version: ${VERSION}
Auto-Built-Package: debug-symbols
Architecture: ${ARCHITECTURE}
Maintainer: ${MAINTAINER}
Installed-Size: ${kibibytes}
Depends: ${NAME} (= ${VERSION})
Section: debug
Priority: optional
Description: debug symbols for ${NAME}
Build-Ids: ${build_id}
")

# Whoever builds it, and whenever: modes as Debian's, times the changelog's,
# every entry root's (dpkg-deb --root-owner-group). A link has no mode of
# its own, and the documents' one points into the .deb, not this folder.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${STAGE}/*")
foreach(entry IN LISTS entries ITEMS "${STAGE}")
  if(IS_SYMLINK "${entry}")
    continue()
  elseif(IS_DIRECTORY "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
execute_process(COMMAND touch --no-dereference --date=@${EPOCH} ${entries} "${STAGE}"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH}
          dpkg-deb --root-owner-group -Zxz --build "${STAGE}" "${OUTPUT}"
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
