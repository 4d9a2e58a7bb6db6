# Fails unless the Windows ZIP holds exactly the executable, the read-me, the
# licence and the third-party notices (which windows.notices checks), the
# read-me and the licence in ASCII with CR LF line ends, and the executable
# runs as invoker and carries the version details of DETAILS, a name and a
# value a line, VERSION standing for the version: check-version-details.py
# reads them with PYTHON, Debian's python3, which imports python3-pefile.
# usage: cmake -DZIP=... -DDIR=<where it is unpacked> -DVERSION=... -DDETAILS=...
#              -DPYTHON=/usr/bin/python3 -P check-zip.cmake

cmake_minimum_required(VERSION 3.25)
get_filename_component(zip_name "${ZIP}" NAME)

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${ZIP}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "FAILED: ${zip_name}: it cannot be listed")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" files "${listing}")
list(SORT files)
set(expected LEGGIMI.txt LICENSE.txt THIRD-PARTY-NOTICES.txt catalogo-cd.exe)
if(NOT files STREQUAL expected)
  message(SEND_ERROR "FAILED: ${zip_name}: it holds [${files}], not [${expected}]")
endif()

# file(READ) as text drops carriage returns, so the bytes are read as hex,
# two digits a byte.
foreach(text IN ITEMS LEGGIMI.txt LICENSE.txt)
  file(READ "${DIR}/${text}" bytes HEX)
  if(bytes MATCHES "^(..)*[89a-f]")
    message(SEND_ERROR "FAILED: ${text}: not plain ASCII")
  endif()
  # In ASCII text, 0d0a and 0a can only stand on byte boundaries.
  string(REPLACE "0d0a" "" without_crlf "${bytes}")
  if(NOT bytes MATCHES "0d0a$" OR without_crlf MATCHES "0a")
    message(SEND_ERROR "FAILED: ${text}: not every line ends in CR LF")
  endif()
endforeach()

file(READ "${DIR}/catalogo-cd.exe" exe HEX)
# The manifest is stored as UTF-8.
string(HEX "asInvoker" wanted)
string(FIND "${exe}" "${wanted}" at)
if(at EQUAL -1)
  message(SEND_ERROR "FAILED: catalogo-cd.exe: its manifest does not ask for asInvoker")
endif()

# The version resource, read by Debian's pefile.
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/check-version-details.py
  "${DIR}/catalogo-cd.exe" "${VERSION}" "${DETAILS}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(SEND_ERROR "FAILED: catalogo-cd.exe: its version details are not those of ${DETAILS}")
endif()
