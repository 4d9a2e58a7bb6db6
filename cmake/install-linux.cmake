# What a Linux user installs, from any tree: the program, its manual pages in
# English and Italian, and its documents. The packages are made of the same.
# Sets CATALOGO_MAN_PAGES, the pages for their lints; the target
# catalogo-compressed-docs makes their compressed copies and the changelog's,
# which a package waits for.

include(GNUInstallDirs)

# Whatever the builder's umask, directories are made 0755 on install and in
# a package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

install(TARGETS catalogo-cd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages name the version and the release's date in their footers,
# and the ZIP's name.
set(CATALOGO_MAN_PAGES)
foreach(page IN ITEMS man/catalogo-cd.1 man/it/catalogo-cd.1)
  configure_file(${page}.in ${page} @ONLY)
  list(APPEND CATALOGO_MAN_PAGES "${PROJECT_BINARY_DIR}/${page}")
endforeach()

# For the .deb debhelper compresses the pages and installs the changelog and
# copyright. With CATALOGO_INSTALL_DOCS the tree does it as debhelper would:
# gzip -9n, best compression and no name or time stamp, so that a rebuild
# gives the same bytes.
if(NOT CATALOGO_INSTALL_DOCS)
  catalogo_install_files(${CMAKE_INSTALL_MANDIR}/man1 "${PROJECT_BINARY_DIR}/man/catalogo-cd.1")
  catalogo_install_files(${CMAKE_INSTALL_MANDIR}/it/man1 "${PROJECT_BINARY_DIR}/man/it/catalogo-cd.1")
  catalogo_install_files(${CMAKE_INSTALL_DOCDIR} README.md)
  return()
endif()
find_program(CATALOGO_GZIP gzip)
if(NOT CATALOGO_GZIP)
  message(FATAL_ERROR "The manual pages are installed compressed: install gzip (Debian package "
    "gzip).")
endif()
configure_file(debian/changelog debian/changelog COPYONLY)
set(compressed)
foreach(file IN LISTS CATALOGO_MAN_PAGES ITEMS "${PROJECT_BINARY_DIR}/debian/changelog")
  add_custom_command(OUTPUT "${file}.gz"
    COMMAND ${CATALOGO_GZIP} -9nkf "${file}"
    DEPENDS "${file}"
    VERBATIM)
  list(APPEND compressed "${file}.gz")
endforeach()
add_custom_target(catalogo-compressed-docs ALL DEPENDS ${compressed})

catalogo_install_files(${CMAKE_INSTALL_MANDIR}/man1 "${PROJECT_BINARY_DIR}/man/catalogo-cd.1.gz")
# The program speaks Italian: `man -L it catalogo-cd` finds the Italian page.
catalogo_install_files(${CMAKE_INSTALL_MANDIR}/it/man1
  "${PROJECT_BINARY_DIR}/man/it/catalogo-cd.1.gz")
catalogo_install_files(${CMAKE_INSTALL_DOCDIR}
  README.md debian/copyright "${PROJECT_BINARY_DIR}/debian/changelog.gz")
