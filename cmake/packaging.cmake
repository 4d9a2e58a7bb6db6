# What a user installs, and the package CPack makes of it: on Linux the
# program, its manual pages and its documents as a Debian package; on Windows
# the executable with a read-me and the licence as a ZIP.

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
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  install(TARGETS catalogo-cd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The manual pages name the version in their footers and the ZIP's name.
  foreach(page IN ITEMS man/catalogo-cd.1 man/it/catalogo-cd.1)
    configure_file(${page}.in ${page} @ONLY)
  endforeach()
  set(CATALOGO_MAN_PAGES
    "${PROJECT_BINARY_DIR}/man/catalogo-cd.1" "${PROJECT_BINARY_DIR}/man/it/catalogo-cd.1")

  # Debian ships manual pages and changelogs compressed with gzip -9n: best
  # compression, and no name or time stamp, so that a rebuild gives the same bytes.
  find_program(CATALOGO_GZIP gzip REQUIRED)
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

  set(CPACK_GENERATOR DEB)
  # The architecture as Debian names it, and so the .deb's file name, set here
  # once for the package and its tests.
  find_program(CATALOGO_DPKG dpkg)
  if(CATALOGO_DPKG AND NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    execute_process(COMMAND ${CATALOGO_DPKG} --print-architecture
      OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(CATALOGO_DEB_NAME
    ${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
  set(CPACK_DEBIAN_FILE_NAME ${CATALOGO_DEB_NAME})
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
endif()
include(CPack)
