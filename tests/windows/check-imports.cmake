# Fails unless the Windows executable imports only DLLs that Windows itself ships.
# usage: cmake -DOBJDUMP=... -DEXE=... -P check-imports.cmake

cmake_minimum_required(VERSION 3.25)
get_filename_component(exe_name "${EXE}" NAME)
set(system_dlls kernel32.dll msvcrt.dll ntdll.dll user32.dll advapi32.dll ucrtbase.dll)

execute_process(COMMAND "${OBJDUMP}" -p "${EXE}"
  OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "FAILED: ${exe_name}: objdump cannot read it")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "FAILED: ${exe_name}: it has no import table")
endif()
set(foreign)
foreach(line IN LISTS lines)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" name)
  message(STATUS "imports ${dll}")
  # The API sets are the Universal C runtime's, part of Windows 10 and later.
  if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign "${dll}")
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "FAILED: ${exe_name}: it imports DLLs that Windows does not ship: ${foreign}")
endif()
