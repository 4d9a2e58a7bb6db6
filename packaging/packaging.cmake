# The packages of this tree (CATALOGO_PACKAGE), made into packages/ by its
# kind's file of packaging/; CPack, for the tarball and the ZIP, called here
# alone. The tests that make them again, or at another version, run the same
# command. What the release needs of the tree goes into release-facts.txt.

# OUT is TEXT with a capital first, as a maintainer and a summary begin.
function(catalogo_capitalize out text)
  string(SUBSTRING "${text}" 0 1 first)
  string(SUBSTRING "${text}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(${out} "${first}${rest}" PARENT_SCOPE)
endfunction()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "${CATALOGO_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
catalogo_capitalize(CATALOGO_MAINTAINER "${CATALOGO_VENDOR} <${CATALOGO_CONTACT}>")
set(CPACK_STRIP_FILES ON)
# Each package is dated by the changelog, named by its version (cpack-config.cmake).
set(CPACK_CATALOGO_SOURCE_DATE_EPOCH "${CATALOGO_SOURCE_DATE_EPOCH}")
set(CPACK_CATALOGO_VERSION "${PROJECT_VERSION}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/packaging/cpack/cpack-config.cmake")
# CPack builds nothing: the package command depends on what it packs, and a
# test that packs again must not rebuild the tree under another test's feet.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CATALOGO_PACKAGES_DIR "${PROJECT_BINARY_DIR}/packages")
# The keys that the repositories' set-up packages carry; without one, those
# packages are left out, and configure says so.
include(packaging/public-keys.cmake)
set(CATALOGO_PUBLIC_KEYS "${CATALOGO_DEFAULT_PUBLIC_KEYS}" CACHE PATH
  "The folder of the releaser's public keys (FINGERPRINT.asc) that the repositories' set-up packages carry")
file(GLOB CATALOGO_PUBLIC_KEY_FILES CONFIGURE_DEPENDS "${CATALOGO_PUBLIC_KEYS}/*.asc")
# This tree's packages: its preset's downloads in the manifest, at this
# version; those that carry keys (CATALOGO_KEYED_FILES) only where there are.
set(CATALOGO_PRESET "" CACHE STRING
  "The preset of this tree, whose downloads in the manifest are its packages, which the release's facts and the notices (in the command that relinks the program) name")
set(manifest_file "${PROJECT_SOURCE_DIR}/packaging/manifest.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest_file}")
file(READ "${manifest_file}" manifest)
include(packaging/manifest.cmake)
catalogo_manifest_preset(entry "${manifest}" "${CATALOGO_PRESET}")
string(JSON downloads ERROR_VARIABLE none GET "${entry}" downloads)
if(NOT downloads)
  message(FATAL_ERROR "packaging/manifest.json gives no downloads of the preset '${CATALOGO_PRESET}' "
    "(CATALOGO_PRESET), whose packages this tree makes: configure a package tree by its preset, "
    "as cmake --preset ${CATALOGO_PACKAGE}, or give the preset its downloads there.")
endif()
set(CATALOGO_PACKAGE_FILES)
set(CATALOGO_KEYED_FILES)
string(JSON last LENGTH "${downloads}")
math(EXPR last "${last} - 1")
foreach(index RANGE ${last})
  string(JSON file GET "${downloads}" ${index} file)
  string(REPLACE VERSION "${PROJECT_VERSION}" file "${file}")
  string(JSON keyed ERROR_VARIABLE none GET "${downloads}" ${index} keys)
  if(keyed AND NOT CATALOGO_PUBLIC_KEY_FILES)
    message(STATUS "Left out: ${file}, which needs the releaser's public key: add it to "
      "${CATALOGO_PUBLIC_KEYS} as FINGERPRINT.asc, or name a folder of them in CATALOGO_PUBLIC_KEYS "
      "(HACKING.md, \"Keys, and a rotation\")")
    continue()
  elseif(keyed)
    list(APPEND CATALOGO_KEYED_FILES ${file})
  endif()
  list(APPEND CATALOGO_PACKAGE_FILES ${file})
endforeach()
# OUT is those of LIST whose names REGEX finds: a kind picks its own files.
function(catalogo_pick out list regex)
  set(picked ${${list}})
  list(FILTER picked INCLUDE REGEX "${regex}")
  set(${out} ${picked} PARENT_SCOPE)
endfunction()
# COMMAND... that fails where a tool did not make a file the manifest names.
function(catalogo_made out)
  set(check "for file$<SEMICOLON> do [ -f \"$file\" ] || { echo \"packaging/manifest.json names \
\${file##*/}, which this tree's package command did not make\" >&2$<SEMICOLON> exit 1$<SEMICOLON> }$<SEMICOLON> done")
  set(${out} COMMAND bash -c "${check}" made ${ARGN} PARENT_SCOPE)
endfunction()

# What a kind may set: CATALOGO_OTHER_PACKAGE_FILES, made by a target of
# their own; CATALOGO_PACKAGE_DEPENDS, read besides the install;
# CATALOGO_CPACK_LAUNCHER; CATALOGO_PROGRAM, the program's path in the
# package; CATALOGO_NOTICES; without CPack, CATALOGO_PACKAGE_COMMAND and
# CATALOGO_VERSION_OPTION.
set(CATALOGO_CPACK_LAUNCHER)
# Debian's name of the architecture built for, which the hardened flags take
# (the .debs' tree, which compiles nothing, names its own).
if(NOT WIN32 AND NOT CATALOGO_PACKAGE STREQUAL "deb")
  find_program(CATALOGO_DPKG_ARCHITECTURE dpkg-architecture)
  if(NOT CATALOGO_DPKG_ARCHITECTURE)
    message(FATAL_ERROR "The Linux packages take Debian's architecture names from "
      "dpkg-architecture: install the Debian package dpkg-dev.")
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
    OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CATALOGO_DPKG_ARCHITECTURE} --host-type ${target} --query DEB_HOST_ARCH
    OUTPUT_VARIABLE CATALOGO_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CATALOGO_NOTICES)
set(CATALOGO_PACKAGE_DEPENDS)
set(CATALOGO_PACKAGE_COMMAND)
set(CATALOGO_MAIN_PACKAGE_OPTIONS)
set(CATALOGO_TOOLS ${CMAKE_CXX_COMPILER} ${CMAKE_LINKER} ${CMAKE_COMMAND})
include(packaging/${CATALOGO_PACKAGE}/${CATALOGO_PACKAGE}.cmake)
# What the program built here links in; a deb tree builds none.
set(CATALOGO_LINK_MAP)
set(program)
if(TARGET catalogo-cd)
  include(cmake/third-party.cmake)
  set(program catalogo-cd)
endif()

# `CATALOGO_PACKAGE_COMMAND FOLDER` makes this tree's packages in FOLDER;
# with `${CATALOGO_VERSION_OPTION}VERSION` before FOLDER, at that version.
if(NOT CATALOGO_PACKAGE_COMMAND)
  include(CPack)
  set(CATALOGO_PACKAGE_COMMAND bash "${PROJECT_SOURCE_DIR}/packaging/cpack/cpack.sh" ${CATALOGO_CPACK_LAUNCHER}
    "${CMAKE_CPACK_COMMAND}" --config "${PROJECT_BINARY_DIR}/CPackConfig.cmake")
  set(CATALOGO_VERSION_OPTION -D CPACK_PACKAGE_VERSION=)
  list(APPEND CATALOGO_PACKAGE_DEPENDS "${PROJECT_BINARY_DIR}/CPackConfig.cmake"
    "${PROJECT_BINARY_DIR}/cmake_install.cmake" "${CPACK_PROJECT_CONFIG_FILE}"
    packaging/cpack/cpack.sh)
endif()
set(files ${CATALOGO_PACKAGE_FILES})
list(TRANSFORM files PREPEND "${CATALOGO_PACKAGES_DIR}/")
# Those that a target of the kind's own makes, this command does not.
set(made ${files})
if(CATALOGO_OTHER_PACKAGE_FILES)
  list(REMOVE_ITEM made ${CATALOGO_OTHER_PACKAGE_FILES})
endif()
# On the target of the compressed pages too, so that they are made once.
set(docs $<TARGET_NAME_IF_EXISTS:catalogo-compressed-docs>)
get_property(installed GLOBAL PROPERTY CATALOGO_INSTALLED_FILES)
catalogo_made(check ${made})
add_custom_command(OUTPUT ${made}
  COMMAND ${CATALOGO_PACKAGE_COMMAND} ${CATALOGO_MAIN_PACKAGE_OPTIONS} "${CATALOGO_PACKAGES_DIR}"
  ${check}
  DEPENDS ${program} ${docs} ${installed} ${CATALOGO_PACKAGE_DEPENDS}
  VERBATIM)
add_custom_target(catalogo-package ALL DEPENDS ${made})
# The tests' command makes the Windows installer after CPack's ZIP.
if(CATALOGO_MSI_COMMAND)
  set(CATALOGO_PACKAGE_COMMAND ${CATALOGO_MSI_COMMAND} -- ${CATALOGO_PACKAGE_COMMAND})
endif()
message(STATUS "Packages: ${files}")
# The version the upgrade tests make the packages at, and the walks publish.
math(EXPR next_patch "${PROJECT_VERSION_PATCH} + 1")
set(CATALOGO_NEXT_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${next_patch})

# What the release and its bill of materials read of this tree: a line a
# fact, "NAME VALUE", a list's name on a line of each value. No value holds a
# line's end, so nothing needs quoting.
set(facts)
foreach(fact IN ITEMS
    "name;${PROJECT_NAME}" "version;${PROJECT_VERSION}" "nextVersion;${CATALOGO_NEXT_VERSION}"
    "vendor;${CATALOGO_VENDOR}"
    "sourceDateEpoch;${CATALOGO_SOURCE_DATE_EPOCH}" "url;${CATALOGO_URL}" "preset;${CATALOGO_PRESET}"
    "program;${CATALOGO_PROGRAM}" "linkMap;${CATALOGO_LINK_MAP}"
    "packages;${files}" "tools;${CATALOGO_TOOLS}")
  list(POP_FRONT fact key)
  foreach(value IN LISTS fact)
    string(APPEND facts "${key} ${value}\n")
  endforeach()
endforeach()
file(WRITE "${PROJECT_BINARY_DIR}/release-facts.txt" "${facts}")
