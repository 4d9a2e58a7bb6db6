# The package of this tree (CATALOGO_PACKAGE), made by CPack from the install
# rules when the tree builds, into packages/. CPack is called here alone,
# through cmake/cpack.sh, which fixes the umask; the tests that make a
# package again call the same command.

# OUT is TEXT with its first letter a capital, as a package's maintainer
# and an RPM's summary begin.
function(catalogo_capitalize out text)
  string(SUBSTRING "${text}" 0 1 first)
  string(SUBSTRING "${text}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(${out} "${first}${rest}" PARENT_SCOPE)
endfunction()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "${CATALOGO_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Who makes the Linux packages, as their maintainer or packager fields say.
catalogo_capitalize(CATALOGO_MAINTAINER "${CATALOGO_VENDOR} <${CATALOGO_CONTACT}>")
# What the Linux packages say of the program beyond their summary.
set(CATALOGO_LONG_DESCRIPTION "catalogo-cd is an interactive console program with Italian texts. It asks
for the title, author, duration, price and percentage of price increase of
three CDs, then shows the data of the chosen one together with its price
after the increase.")
set(CPACK_STRIP_FILES ON)
# Every package carries the changelog's date, whoever makes it and whenever.
set(CPACK_CATALOGO_SOURCE_DATE_EPOCH "${CATALOGO_SOURCE_DATE_EPOCH}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack-environment.cmake")
# CPack installs into its own staging folder and builds nothing: the package
# command below depends on what it packs, and a test that packs again must
# not rebuild the tree under another test's feet.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CATALOGO_PACKAGES_DIR "${PROJECT_BINARY_DIR}/packages")
# The package's own settings: generator, the program's flags, and
# CATALOGO_PACKAGE_FILES, what CPack makes of it in packages/;
# CATALOGO_CPACK_LAUNCHER, what CPack runs under; CATALOGO_PROGRAM, where the
# program lies in the package; CATALOGO_NOTICES, the third-party notices it
# installs, if any.
set(CATALOGO_CPACK_LAUNCHER)
set(CATALOGO_NOTICES)
include(cmake/${CATALOGO_PACKAGE}.cmake)
include(cmake/third-party.cmake)
# CPack's configuration file keeps the package's facts; the release's bill
# of materials reads them there, beside the link map and the packages.
set(CPACK_CATALOGO_PRESET "${CATALOGO_PRESET}")
set(CPACK_CATALOGO_PROGRAM "${CATALOGO_PROGRAM}")
set(CPACK_CATALOGO_PACKAGES_DIR "${CATALOGO_PACKAGES_DIR}")
set(CPACK_CATALOGO_LINK_MAP "${CATALOGO_LINK_MAP}")
set(CPACK_CATALOGO_BUILD_TOOLS "${CMAKE_CXX_COMPILER};${CMAKE_LINKER};${CMAKE_COMMAND}")
include(CPack)

# `CATALOGO_CPACK_COMMAND FOLDER` makes this tree's package in FOLDER.
set(CATALOGO_CPACK_COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/cpack.sh" ${CATALOGO_CPACK_LAUNCHER}
  "${CMAKE_CPACK_COMMAND}" "${PROJECT_BINARY_DIR}/CPackConfig.cmake")
set(files ${CATALOGO_PACKAGE_FILES})
list(TRANSFORM files PREPEND "${CATALOGO_PACKAGES_DIR}/")
# The package depends on every file the install rules take, as they recorded
# them, configured and generated ones included; on the target that makes
# the compressed pages and changelog too, so that they are made once, not a
# second time beside it.
set(docs)
if(TARGET catalogo-compressed-docs)
  set(docs catalogo-compressed-docs)
endif()
get_property(installed GLOBAL PROPERTY CATALOGO_INSTALLED_FILES)
add_custom_command(OUTPUT ${files}
  COMMAND ${CATALOGO_CPACK_COMMAND} "${CATALOGO_PACKAGES_DIR}"
  DEPENDS catalogo-cd ${docs} ${installed}
          "${PROJECT_BINARY_DIR}/CPackConfig.cmake" "${CPACK_PROJECT_CONFIG_FILE}" cmake/cpack.sh
  VERBATIM)
add_custom_target(catalogo-package ALL DEPENDS ${files})
message(STATUS "Package: ${files}")
