# The .deb: its files, modes, owners and control fields, its program hardened,
# lintian on the build's .changes and the debug symbols; unpacked, its
# program runs the transcripts. In a native tree also its autopkgtest, the
# tree installed with `cmake --install` and the manual pages' lints.

# The architecture the .deb must name, worked out apart from the packaging's
# own: Debian's name of the processor built for.
set(debian_name_of_x86_64 amd64)
set(debian_name_of_aarch64 arm64)
set(arch ${debian_name_of_${CMAKE_SYSTEM_PROCESSOR}})

add_test(NAME deb.deb
  COMMAND bash ${here}/check-deb.sh ${deb} ${PROJECT_VERSION} ${arch}
          ${here}/deb-contents.txt ${here}/deb-control.txt)
add_test(NAME deb.deb-extract COMMAND bash ${here}/extract-deb.sh ${deb} ${work}/extracted)
set_tests_properties(deb.deb-extract PROPERTIES FIXTURES_SETUP deb-extracted)
set(groups transcripts)
if(CMAKE_CROSSCOMPILING)
  # The only run of the cross-built program: the conversation too.
  list(APPEND groups conversation)
endif()
add_runs(deb.extracted deb-extracted ${work}/extracted/usr/bin/catalogo-cd ${groups})

# The keyring package, made by the native tree alone.
if(NOT CMAKE_CROSSCOMPILING)
  set(keyring ${packages})
  list(FILTER keyring INCLUDE REGEX "-archive-keyring_")
  add_test(NAME deb.keyring
    COMMAND bash ${here}/check-keyring.sh ${keyring} ${PROJECT_VERSION} ${CATALOGO_URL}
            ${PROJECT_SOURCE_DIR}/packaging/keys ${here}/keyring-contents.txt ${here}/keyring-sources.txt)
endif()

# The debug symbols beside it; gdb reads them natively.
set(gdb)
if(NOT CMAKE_CROSSCOMPILING)
  find_program(CATALOGO_GDB gdb)
  set(gdb ${CATALOGO_GDB})
endif()
add_test(NAME deb.dbgsym COMMAND bash ${here}/check-dbgsym.sh ${dbgsym} ${deb} ${gdb})
# That check fails on copies of them made faulty.
add_test(NAME deb.dbgsym-faults
  COMMAND bash ${here}/check-dbgsym-faults.sh ${dbgsym} ${deb} ${CMAKE_OBJCOPY} ${gdb})

# lintian on what the build uploads, its .changes: the source package, once,
# from the native tree, and the .debs. It tells all it finds, the
# informational and pedantic tags too, and any tag fails the test.
set(upload ${CATALOGO_PACKAGES_DIR}/debian/${PROJECT_NAME}_${PROJECT_VERSION})
set(changes ${upload}_${arch}.changes)
if(NOT CMAKE_CROSSCOMPILING)
  list(APPEND changes ${upload}_source.changes)
endif()
find_program(CATALOGO_LINTIAN lintian)
if(CATALOGO_LINTIAN)
  add_test(NAME deb.lintian
    COMMAND ${CATALOGO_LINTIAN} --display-info --pedantic --fail-on error,warning,info,pedantic
            ${changes})
else()
  catalogo_debian_hint(hint lintian)
  catalogo_add_skipped(deb.lintian "lintian not found (${hint})")
endif()

# The package's autopkgtest, in a testbed of the build's Debian, where the
# installed program can run: not a cross build's.
if(NOT CMAKE_CROSSCOMPILING)
  find_program(CATALOGO_AUTOPKGTEST autopkgtest)
  if(CATALOGO_AUTOPKGTEST)
    add_test(NAME deb.autopkgtest
      COMMAND bash ${here}/check-autopkgtest.sh ${deb} ${upload}.dsc
              ${CATALOGO_PACKAGES_DIR}/debian/root.tar ${work}/autopkgtest)
  else()
    catalogo_debian_hint(hint autopkgtest)
    catalogo_add_skipped(deb.autopkgtest "autopkgtest not found (${hint})")
  endif()
endif()

if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME deb.install COMMAND bash ${here}/install-tree.sh ${PROJECT_BINARY_DIR} ${work}/stage)
  set_tests_properties(deb.install PROPERTIES FIXTURES_SETUP installed)
  catalogo_add_suite(deb.installed GROUPS transcripts conversation
    COMMAND ${work}/stage/${CMAKE_INSTALL_BINDIR}/catalogo-cd FIXTURES installed)

  find_program(CATALOGO_MANDOC mandoc)
  find_program(CATALOGO_GROFF groff)
  if(CATALOGO_MANDOC AND CATALOGO_GROFF)
    add_test(NAME deb.man-pages COMMAND bash ${here}/check-man-pages.sh ${CATALOGO_MAN_PAGES})
  else()
    catalogo_debian_hint(hint mandoc groff)
    catalogo_add_skipped(deb.man-pages "needs mandoc and groff (${hint})")
  endif()
endif()
