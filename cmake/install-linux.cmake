# What a Linux user installs, and the packages hold: the program, its manual
# pages in English and Italian (CATALOGO_MAN_PAGES, for their lints), and
# its documents; compressed by the target catalogo-compressed-docs.

include(GNUInstallDirs)

# Directories 0755 on install and in a package, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

install(TARGETS catalogo-cd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The pages' footers name the version and the release's date.
set(CATALOGO_MAN_PAGES)
foreach(page IN ITEMS man/catalogo-cd.1 man/it/catalogo-cd.1)
  configure_file(${page}.in ${page} @ONLY)
  list(APPEND CATALOGO_MAN_PAGES "${PROJECT_BINARY_DIR}/${page}")
endforeach()

# debhelper compresses the pages and installs the changelog and copyright;
# with CATALOGO_INSTALL_DOCS the tree does it as debhelper would (gzip -9n).
set(gz)
set(documents README.md)
if(CATALOGO_INSTALL_DOCS)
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
  set(gz .gz)
  list(APPEND documents debian/copyright "${PROJECT_BINARY_DIR}/debian/changelog.gz")
endif()
catalogo_install_files(${CMAKE_INSTALL_MANDIR}/man1 "${PROJECT_BINARY_DIR}/man/catalogo-cd.1${gz}")
# The program speaks Italian: `man -L it catalogo-cd` finds the Italian page.
catalogo_install_files(${CMAKE_INSTALL_MANDIR}/it/man1 "${PROJECT_BINARY_DIR}/man/it/catalogo-cd.1${gz}")
catalogo_install_files(${CMAKE_INSTALL_DOCDIR} ${documents})
