# What the package's program embeds of others' code, derived from the link:
# the linker writes a map of every file it pulls in, and third-party.py
# traces each to its Debian package. Writes CATALOGO_BOM, from which the
# release's bill of materials is made, and, where the package file set
# CATALOGO_NOTICES, the notices that the package installs. Sets
# CATALOGO_LINK_MAP, the map, which the package tests read too.

set(CATALOGO_PRESET "" CACHE STRING
  "The preset of this tree, which the notices name in the command that relinks the program")
find_program(CATALOGO_PYTHON python3)
if(NOT CATALOGO_PYTHON)
  message(FATAL_ERROR "A package's third-party notices are written by python3: install python3.")
endif()
if(NOT CATALOGO_SOURCE_DATE_EPOCH)
  message(FATAL_ERROR "A package is dated by the changelog, which dpkg-parsechangelog reads: "
    "install dpkg-dev.")
endif()
set(CATALOGO_LINK_MAP "${PROJECT_BINARY_DIR}/catalogo-cd.map")
target_link_options(catalogo-cd PRIVATE "LINKER:-Map=${CATALOGO_LINK_MAP}")
set(CATALOGO_BOM "${PROJECT_BINARY_DIR}/bom.json")
set(notices_argument -)
set(options)
if(CATALOGO_NOTICES)
  set(notices_argument "${CATALOGO_NOTICES}")
  if(WIN32)
    list(APPEND options --crlf)
  endif()
endif()
set(script "${PROJECT_SOURCE_DIR}/cmake/third-party.py")
add_custom_command(OUTPUT "${CATALOGO_BOM}" ${CATALOGO_NOTICES}
  COMMAND ${CATALOGO_PYTHON} "${script}" "${CATALOGO_LINK_MAP}" "${CATALOGO_BOM}" "${notices_argument}"
          --name ${PROJECT_NAME} --version ${PROJECT_VERSION} --vendor "${CATALOGO_VENDOR}"
          --program "${CATALOGO_PROGRAM}" --preset "${CATALOGO_PRESET}"
          --epoch "${CATALOGO_SOURCE_DATE_EPOCH}" ${options}
          --tool "${CMAKE_CXX_COMPILER}" --tool "${CMAKE_LINKER}" --tool "${CMAKE_COMMAND}"
  DEPENDS catalogo-cd "${script}"
  VERBATIM)
add_custom_target(catalogo-third-party ALL DEPENDS "${CATALOGO_BOM}" ${CATALOGO_NOTICES})
