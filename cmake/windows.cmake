# The Windows executable and its ZIP, cross-built beside the native program so
# that the same tests can drive it under wine. Sets CATALOGO_WINDOWS_EXE and
# CATALOGO_WINDOWS_ZIP when they are built, or CATALOGO_WINDOWS_SKIPPED to the
# reason they are not when they were wanted; CATALOGO_WINDOWS_MSI when the
# installer is built too, or CATALOGO_WINDOWS_MSI_SKIPPED to why it is not.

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
# The icon is drawn by a Python script.
find_program(CATALOGO_PYTHON python3)
# The installer: wixl builds it, msibuild sets its summary, faketime its time.
find_program(CATALOGO_WIXL wixl)
find_program(CATALOGO_MSIBUILD msibuild)
find_program(CATALOGO_MSIINFO msiinfo)
find_program(CATALOGO_FAKETIME faketime)

set(missing)
if(NOT CATALOGO_MINGW_CXX OR NOT CATALOGO_MINGW_OBJDUMP)
  list(APPEND missing "the cross compiler (g++-mingw-w64-x86-64-posix)")
endif()
if(NOT CATALOGO_WINE OR NOT CATALOGO_WINESERVER)
  list(APPEND missing "wine (wine64)")
endif()
if(NOT CATALOGO_PYTHON)
  list(APPEND missing "Python (python3)")
endif()
if(missing)
  list(JOIN missing " and " missing)
  if(CATALOGO_WINDOWS STREQUAL "ON")
    message(FATAL_ERROR "The Windows build needs ${missing}.")
  endif()
  set(CATALOGO_WINDOWS_SKIPPED "missing ${missing}")
  return()
endif()

# The windows preset leaves the installer beside the ZIP; elsewhere it is
# built when its tools are there.
set(msi_arguments)
set(msi_command)
if(CATALOGO_WIXL AND CATALOGO_MSIBUILD AND CATALOGO_MSIINFO AND CATALOGO_FAKETIME)
  # The installer is made of the ZIP's files, after CPack.
  set(msi_command COMMAND ${CMAKE_COMMAND} --build "${PROJECT_BINARY_DIR}/win64" --target catalogo-msi)
  set(msi_arguments "-DCATALOGO_WIXL=${CATALOGO_WIXL}" "-DCATALOGO_MSIBUILD=${CATALOGO_MSIBUILD}"
                    "-DCATALOGO_FAKETIME=${CATALOGO_FAKETIME}")
elseif(CATALOGO_WINDOWS STREQUAL "ON")
  message(FATAL_ERROR "The Windows installer needs wixl (wixl), msibuild and msiinfo (msitools) "
                      "and faketime (faketime).")
else()
  set(CATALOGO_WINDOWS_MSI_SKIPPED "missing wixl (wixl), msitools (msitools) or faketime (faketime)")
endif()

include(ExternalProject)
set(CATALOGO_WINDOWS_DIR "${PROJECT_BINARY_DIR}/win64")
set(CATALOGO_WINDOWS_EXE "${CATALOGO_WINDOWS_DIR}/catalogo-cd.exe")
set(CATALOGO_WINDOWS_ZIP "${CATALOGO_WINDOWS_DIR}/catalogo-cd-${PROJECT_VERSION}-win64.zip")
if(msi_arguments)
  set(CATALOGO_WINDOWS_MSI "${CATALOGO_WINDOWS_DIR}/catalogo-cd-${PROJECT_VERSION}-win64.msi")
endif()
# How the cross build is configured, here and by the installer's upgrade test.
set(CATALOGO_WINDOWS_ARGUMENTS
  "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake"
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
  -DBUILD_TESTING=OFF
  ${msi_arguments})
ExternalProject_Add(catalogo-cd-windows
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${CATALOGO_WINDOWS_DIR}"
  CMAKE_ARGS ${CATALOGO_WINDOWS_ARGUMENTS}
  # The download for Windows users, made by the cross build's own CPack.
  INSTALL_COMMAND ${CMAKE_CPACK_COMMAND} --config "${CATALOGO_WINDOWS_DIR}/CPackConfig.cmake"
                  -B "${CATALOGO_WINDOWS_DIR}" ${msi_command}
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS "${CATALOGO_WINDOWS_EXE}" "${CATALOGO_WINDOWS_ZIP}" ${CATALOGO_WINDOWS_MSI})
message(STATUS "Windows executable: ${CATALOGO_WINDOWS_EXE}")
