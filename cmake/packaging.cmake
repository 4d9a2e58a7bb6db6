# What a user installs, and the package CPack makes of it: on Linux the
# program, its manual pages and its documents as a Debian package, or, built
# as a static PIE, as a tarball for any distribution; on Windows the
# executable with a read-me and the licence as a ZIP, and as an installer.

include(GNUInstallDirs)

# Whatever the builder's umask, directories are made 0755 on install and in
# the package.
set(catalogo_directory_permissions
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${catalogo_directory_permissions})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${catalogo_directory_permissions})

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the catalogo-cd authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console catalogue of three CDs with a price increase")
set(CPACK_STRIP_FILES ON)

# The names CPack gives the Linux packages, set here once for the packages,
# their tests and the release: the .deb for a Debian architecture, the
# tarball (without .tar.gz) for a processor as uname -m names it.
function(catalogo_deb_name architecture variable)
  set(${variable} ${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${architecture}.deb PARENT_SCOPE)
endfunction()
function(catalogo_tarball_name processor variable)
  set(${variable} ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${processor}-linux PARENT_SCOPE)
endfunction()
# Every package carries the changelog's date, whoever makes it and whenever.
set(CPACK_CATALOGO_SOURCE_DATE_EPOCH "${CATALOGO_SOURCE_DATE_EPOCH}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack-environment.cmake")

if(WIN32)
  # A ZIP that unpacks into the folder the user chose, not one more inside it.
  install(TARGETS catalogo-cd RUNTIME DESTINATION .)
  # The read-me's title names the version, underlined to its length.
  set(CATALOGO_LEGGIMI_TITLE "${PROJECT_NAME} ${PROJECT_VERSION} per Windows")
  string(REGEX REPLACE "." "=" CATALOGO_LEGGIMI_RULE "${CATALOGO_LEGGIMI_TITLE}")
  # Notepad of older Windows shows LF-only text as one long line.
  configure_file(packaging/windows/LEGGIMI.txt LEGGIMI.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/LEGGIMI.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt"
    DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  # The installer beside the ZIP, made of the ZIP's files once CPack has
  # made it (`cpack`, then the target catalogo-msi), when the outer build
  # found wixl and its tools.
  if(CATALOGO_WIXL)
    set(package "${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
    set(wxs "${PROJECT_SOURCE_DIR}/packaging/windows/catalogo-cd.wxs")
    set(make_msi "${PROJECT_SOURCE_DIR}/cmake/make-msi.cmake")
    add_custom_command(OUTPUT "${package}.msi"
      COMMAND ${CMAKE_COMMAND}
              "-DWXS=${wxs}" "-DICON=${CATALOGO_ICON}" "-DZIP=${package}.zip"
              "-DWIXL=${CATALOGO_WIXL}" "-DMSIBUILD=${CATALOGO_MSIBUILD}"
              "-DFAKETIME=${CATALOGO_FAKETIME}" "-DVERSION=${PROJECT_VERSION}"
              "-DEPOCH=${CATALOGO_SOURCE_DATE_EPOCH}" "-DSTAGE=${PROJECT_BINARY_DIR}/msi-files"
              "-DOUTPUT=${package}.msi" -P "${make_msi}"
      DEPENDS "${package}.zip" "${wxs}" "${make_msi}" "${CATALOGO_ICON}"
      VERBATIM)
    add_custom_target(catalogo-msi DEPENDS "${package}.msi")
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  install(TARGETS catalogo-cd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The manual pages name the version and the release's date in their
  # footers, and the ZIP's name.
  foreach(page IN ITEMS man/catalogo-cd.1 man/it/catalogo-cd.1)
    configure_file(${page}.in ${page} @ONLY)
  endforeach()
  set(CATALOGO_MAN_PAGES
    "${PROJECT_BINARY_DIR}/man/catalogo-cd.1" "${PROJECT_BINARY_DIR}/man/it/catalogo-cd.1")

  # Debian ships manual pages and changelogs compressed with gzip -9n: best
  # compression, and no name or time stamp, so that a rebuild gives the same bytes.
  find_program(CATALOGO_GZIP gzip)
  if(NOT CATALOGO_GZIP)
    message(FATAL_ERROR "The manual pages are installed compressed: install gzip (Debian package gzip).")
  endif()
  configure_file(packaging/debian/changelog packaging/debian/changelog COPYONLY)
  set(catalogo_compressed)
  foreach(file IN LISTS CATALOGO_MAN_PAGES ITEMS "${PROJECT_BINARY_DIR}/packaging/debian/changelog")
    add_custom_command(OUTPUT "${file}.gz"
      COMMAND ${CATALOGO_GZIP} -9nkf "${file}"
      DEPENDS "${file}"
      VERBATIM)
    list(APPEND catalogo_compressed "${file}.gz")
  endforeach()
  add_custom_target(catalogo-compressed-docs ALL DEPENDS ${catalogo_compressed})

  install(FILES "${PROJECT_BINARY_DIR}/man/catalogo-cd.1.gz"
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The program speaks Italian: `man -L it catalogo-cd` finds the Italian page.
  install(FILES "${PROJECT_BINARY_DIR}/man/it/catalogo-cd.1.gz"
    DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1)
  install(FILES README.md packaging/debian/copyright "${PROJECT_BINARY_DIR}/packaging/debian/changelog.gz"
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The architecture as Debian names it, and so the .deb's file name, set here
  # once for the package, its tests and the hardening flags. A cross build asks
  # dpkg-architecture about the compiler's target.
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE AND CMAKE_CROSSCOMPILING)
    find_program(CATALOGO_DPKG_ARCHITECTURE dpkg-architecture)
    if(NOT CATALOGO_DPKG_ARCHITECTURE)
      message(FATAL_ERROR "A cross-built .deb takes its architecture from dpkg-architecture: install dpkg-dev.")
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
      OUTPUT_VARIABLE catalogo_target OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CATALOGO_DPKG_ARCHITECTURE} --host-type ${catalogo_target}
                            --query DEB_HOST_ARCH
      OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  find_program(CATALOGO_DPKG dpkg)
  if(CATALOGO_DPKG AND NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    execute_process(COMMAND ${CATALOGO_DPKG} --print-architecture
      OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  catalogo_deb_name(${CPACK_DEBIAN_PACKAGE_ARCHITECTURE} CATALOGO_DEB_NAME)
  set(CPACK_DEBIAN_FILE_NAME ${CATALOGO_DEB_NAME})
  # Depends of a cross-built .deb comes from Debian's own libraries of that
  # architecture, installed beside the build machine's through multiarch.
  if(CMAKE_CROSSCOMPILING AND NOT CATALOGO_STATIC_PIE)
    set(catalogo_libraries libc6:${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}
                           libstdc++6:${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
    execute_process(COMMAND dpkg-query -W -f=\${db:Status-Status}\n ${catalogo_libraries}
      OUTPUT_VARIABLE catalogo_status ERROR_QUIET)
    string(REPLACE "\n" ";" catalogo_status "${catalogo_status}")
    list(FILTER catalogo_status INCLUDE REGEX "^installed$")
    list(LENGTH catalogo_status catalogo_installed)
    list(LENGTH catalogo_libraries catalogo_wanted)
    if(NOT catalogo_installed EQUAL catalogo_wanted)
      string(JOIN " " catalogo_libraries ${catalogo_libraries})
      message(FATAL_ERROR "The ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE} .deb is linked against Debian's "
        "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE} libraries: run `dpkg --add-architecture "
        "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}`, `apt-get update` and install ${catalogo_libraries}.")
    endif()
  endif()
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The catalogo-cd authors <catalogo-cd@example.org>")
  # The summary above is its first line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "catalogo-cd is an interactive console program with Italian texts. It asks
for the title, author, duration, price and percentage of price increase of
three CDs, then shows the data of the chosen one together with its price
after the increase.")
  # Depends comes from the libraries the program really links.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # md5sums and the other control files 0644 whatever the builder's umask.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

  # The tarball for any distribution, named after the processor as uname -m
  # names it, holds one folder laid out as an install prefix: unpacked into
  # ~/.local without that folder, it installs for one user.
  catalogo_tarball_name(${CMAKE_SYSTEM_PROCESSOR} CATALOGO_TARBALL_NAME)
  set(CPACK_GENERATOR DEB)
  if(CATALOGO_STATIC_PIE)
    set(CPACK_GENERATOR TGZ)
    set(CPACK_PACKAGE_FILE_NAME ${CATALOGO_TARBALL_NAME})
    # The folder is the install prefix rather than CPack's top-level folder, so
    # that it is an entry of its own, made 0755 like every other directory.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX /${CATALOGO_TARBALL_NAME})
  endif()
endif()
include(CPack)
