# What the program embeds of others' code: the linker's map of every file it
# pulls in, which third_party.py traces to Debian packages, for the notices
# (CATALOGO_NOTICES) and the release's bill of materials.

find_program(CATALOGO_PYTHON python3)
if(NOT CATALOGO_PYTHON)
  message(FATAL_ERROR "A package's third-party notices are written by python3: install the Debian "
    "package python3.")
endif()
if(NOT CATALOGO_SOURCE_DATE_EPOCH)
  message(FATAL_ERROR "A package is dated by the changelog, which dpkg-parsechangelog reads: "
    "install the Debian package dpkg-dev.")
endif()
set(CATALOGO_LINK_MAP "${PROJECT_BINARY_DIR}/catalogo-cd.map")
target_link_options(catalogo-cd PRIVATE "LINKER:-Map=${CATALOGO_LINK_MAP}")
if(CATALOGO_NOTICES)
  set(options)
  if(WIN32)
    list(APPEND options --crlf)
  endif()
  set(script "${PROJECT_SOURCE_DIR}/cmake/third_party.py")
  add_custom_command(OUTPUT ${CATALOGO_NOTICES}
    COMMAND ${CATALOGO_PYTHON} "${script}" notices "${CATALOGO_LINK_MAP}" "${CATALOGO_NOTICES}"
            --name ${PROJECT_NAME} --version ${PROJECT_VERSION} --vendor "${CATALOGO_VENDOR}"
            --program "${CATALOGO_PROGRAM}" --preset "${CATALOGO_PRESET}" ${options}
    DEPENDS catalogo-cd "${script}"
    VERBATIM)
endif()
