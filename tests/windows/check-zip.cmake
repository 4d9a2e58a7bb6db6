# Fails unless the Windows ZIP holds exactly the executable, the read-me, the
# licence and the third-party notices (which windows.notices checks), the
# read-me and the licence in ASCII with CR LF line ends, and the executable
# carries its version details: the version and TEXTS among them.
# usage: cmake -DZIP=... -DDIR=<where it is unpacked> -DVERSION=... -DTEXTS=<a;b;...>
#              -P check-zip.cmake

cmake_minimum_required(VERSION 3.25)
set(failed FALSE)

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${ZIP}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list ${ZIP}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" files "${listing}")
list(SORT files)
set(expected LEGGIMI.txt LICENSE.txt THIRD-PARTY-NOTICES.txt catalogo-cd.exe)
if(NOT files STREQUAL expected)
  message(SEND_ERROR "the ZIP holds [${files}], not [${expected}]")
endif()

# file(READ) as text drops carriage returns, so the bytes are read as hex,
# two digits a byte.
foreach(text IN ITEMS LEGGIMI.txt LICENSE.txt)
  file(READ "${DIR}/${text}" bytes HEX)
  if(bytes MATCHES "^(..)*[89a-f]")
    message(SEND_ERROR "${text}: not plain ASCII")
  endif()
  # In ASCII text, 0d0a and 0a can only stand on byte boundaries.
  string(REPLACE "0d0a" "" without_crlf "${bytes}")
  if(NOT bytes MATCHES "0d0a$" OR without_crlf MATCHES "0a")
    message(SEND_ERROR "${text}: not every line ends in CR LF")
  endif()
endforeach()

# Version details are UTF-16 strings in the resource section.
file(READ "${DIR}/catalogo-cd.exe" exe HEX)
foreach(text IN ITEMS "FileVersion" "${VERSION}" "catalogo-cd.exe" ${TEXTS} "asInvoker")
  if(text STREQUAL "asInvoker")
    string(HEX "${text}" wanted) # the manifest is stored as UTF-8
  else()
    string(HEX "${text}" narrow)
    string(REGEX REPLACE "(..)" "\\100" wanted "${narrow}")
  endif()
  string(FIND "${exe}" "${wanted}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "catalogo-cd.exe does not carry \"${text}\"")
  endif()
endforeach()
