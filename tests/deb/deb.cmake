# The .deb: its files, modes, owners and control fields, its program hardened,
# and the debug symbols; unpacked, its program runs the transcripts and the
# conversation. In a native tree also piuparts, and autopkgtest on a mutant
# of the .deb, in testbeds of the build's tarball. lintian and the
# autopkgtest of the .deb as built are the build's own
# (packaging/deb/sbuild.conf, packaging/deb/deb.cmake). Included by
# tests/package/CMakeLists.txt, with its launcher and add_runs().
set(here ${CMAKE_CURRENT_LIST_DIR})

# The Debian release the .debs are built on is the one the release's
# manifest says it builds on, whose apt it walks them with.
add_test(NAME deb.suite
  COMMAND ${CMAKE_COMMAND} -DSUITE=${CATALOGO_DEB_SUITE}
          -DMANIFEST=${PROJECT_SOURCE_DIR}/packaging/manifest.json -P ${here}/suite.cmake)

# The architecture the .deb must name: the one the tree asked sbuild for.
set(arch ${CATALOGO_DEB_ARCHITECTURE})

add_test(NAME deb.deb
  COMMAND bash ${here}/check-deb.sh ${deb} ${PROJECT_VERSION} ${arch}
          ${here}/deb-contents.txt ${here}/deb-control.txt)
add_test(NAME deb.deb-extract COMMAND bash ${here}/extract-deb.sh ${deb} ${work}/extracted)
set_tests_properties(deb.deb-extract PROPERTIES FIXTURES_SETUP deb-extracted)
add_runs(deb.extracted deb-extracted ${work}/extracted/usr/bin/catalogo-cd transcripts conversation)

# The keyring package, made by the native tree alone, where there is a key.
if(NOT CATALOGO_DEB_FOREIGN AND CATALOGO_PUBLIC_KEY_FILES)
  set(keyring ${packages})
  list(FILTER keyring INCLUDE REGEX "-archive-keyring_")
  add_test(NAME deb.keyring
    COMMAND bash ${here}/check-keyring.sh ${keyring} ${PROJECT_VERSION} ${CATALOGO_URL}
            ${CATALOGO_PUBLIC_KEYS} ${here}/keyring-contents.txt ${here}/keyring-sources.txt)
endif()

# The debug symbols beside it; gdb reads them natively.
set(gdb)
if(NOT CATALOGO_DEB_FOREIGN)
  find_program(CATALOGO_GDB gdb)
  set(gdb ${CATALOGO_GDB})
endif()
add_test(NAME deb.dbgsym COMMAND bash ${here}/check-dbgsym.sh ${dbgsym} ${deb} ${gdb})
# That check fails on copies of them made faulty, which objcopy for the
# .deb's architecture spoils: binutils alone, no compiler.
find_program(CATALOGO_DEB_OBJCOPY ${CATALOGO_DEB_GNU_TYPE}-objcopy)
if(CATALOGO_DEB_OBJCOPY)
  add_test(NAME deb.dbgsym-faults
    COMMAND bash ${here}/check-dbgsym-faults.sh ${dbgsym} ${deb} ${CATALOGO_DEB_OBJCOPY} ${gdb})
else()
  catalogo_add_skipped(deb.dbgsym-faults "${CATALOGO_DEB_GNU_TYPE}-objcopy not found (Debian "
    "package binutils-${CATALOGO_DEB_GNU_TYPE})")
endif()

# The package's autopkgtest, which the native build runs on the .deb as
# built, fails on a mutant of it, in a testbed of the build's Debian, where
# the installed program can run: not a cross build's. piuparts installs and
# purges every .deb of the build in another, and finds nothing left; it
# makes its root with chroot and device files, which takes root.
set(upload ${CATALOGO_PACKAGES_DIR}/debian/${PROJECT_NAME}_${PROJECT_VERSION})
set(testbed ${CATALOGO_PACKAGES_DIR}/debian/root.tar)
if(NOT CATALOGO_DEB_FOREIGN)
  if(CATALOGO_AUTOPKGTEST_SKIPPED)
    catalogo_add_skipped(deb.autopkgtest "${CATALOGO_AUTOPKGTEST_SKIPPED}")
  else()
    add_test(NAME deb.autopkgtest
      COMMAND bash ${here}/check-autopkgtest.sh ${deb} ${upload}.dsc ${testbed} ${work}/autopkgtest)
  endif()
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_program(CATALOGO_PIUPARTS piuparts PATHS /usr/sbin)
  if(NOT CATALOGO_PIUPARTS)
    catalogo_add_skipped(deb.piuparts "piuparts not found (Debian package piuparts)")
  elseif(NOT uid STREQUAL "0")
    catalogo_add_skipped(deb.piuparts "piuparts makes its roots with chroot and device files, which takes root")
  else()
    add_test(NAME deb.piuparts
      COMMAND bash ${here}/check-piuparts.sh ${CATALOGO_PIUPARTS} ${testbed} ${work}/piuparts
              ${upload}_${arch}.changes)
  endif()
endif()
