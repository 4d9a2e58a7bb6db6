# The Windows executable and its ZIP, cross-built beside the native program so
# that the same tests can drive it under wine. Sets CATALOGO_WINDOWS_EXE and
# CATALOGO_WINDOWS_ZIP when they are built, or CATALOGO_WINDOWS_SKIPPED to the
# reason they are not when they were wanted.

set(CATALOGO_WINDOWS AUTO CACHE STRING
  "Cross-build catalogo-cd.exe and test it under wine: AUTO (when the tools are there), ON or OFF")
set_property(CACHE CATALOGO_WINDOWS PROPERTY STRINGS AUTO ON OFF)

# Turned off on purpose: nothing to build, and no test to list as skipped.
if(CATALOGO_WINDOWS STREQUAL "OFF")
  return()
endif()

find_program(CATALOGO_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(CATALOGO_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
# Debian installs the wine64 launcher and its server outside PATH.
find_program(CATALOGO_WINE wine64 HINTS /usr/lib/wine)
find_program(CATALOGO_WINESERVER wineserver HINTS /usr/lib/wine)

set(missing)
if(NOT CATALOGO_MINGW_CXX OR NOT CATALOGO_MINGW_OBJDUMP)
  list(APPEND missing "the cross compiler (g++-mingw-w64-x86-64-posix)")
endif()
if(NOT CATALOGO_WINE OR NOT CATALOGO_WINESERVER)
  list(APPEND missing "wine (wine64)")
endif()
if(missing)
  list(JOIN missing " and " missing)
  if(CATALOGO_WINDOWS STREQUAL "ON")
    message(FATAL_ERROR "The Windows build needs ${missing}.")
  endif()
  set(CATALOGO_WINDOWS_SKIPPED "missing ${missing}")
  return()
endif()

include(ExternalProject)
set(CATALOGO_WINDOWS_DIR "${PROJECT_BINARY_DIR}/win64")
set(CATALOGO_WINDOWS_EXE "${CATALOGO_WINDOWS_DIR}/catalogo-cd.exe")
set(CATALOGO_WINDOWS_ZIP "${CATALOGO_WINDOWS_DIR}/catalogo-cd-${PROJECT_VERSION}-win64.zip")
ExternalProject_Add(catalogo-cd-windows
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${CATALOGO_WINDOWS_DIR}"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake"
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
    -DBUILD_TESTING=OFF
  # The download for Windows users, made by the cross build's own CPack.
  INSTALL_COMMAND ${CMAKE_CPACK_COMMAND} --config "${CATALOGO_WINDOWS_DIR}/CPackConfig.cmake"
                  -B "${CATALOGO_WINDOWS_DIR}"
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS "${CATALOGO_WINDOWS_EXE}" "${CATALOGO_WINDOWS_ZIP}")
message(STATUS "Windows executable: ${CATALOGO_WINDOWS_EXE}")
