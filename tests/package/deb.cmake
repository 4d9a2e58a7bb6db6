# The .deb: its files, modes, owners and control fields, its program hardened,
# and the debug symbols; unpacked, its program runs the transcripts. In a
# native tree also its autopkgtest and piuparts, in testbeds of the build's
# tarball, the tree installed with `cmake --install` and the manual pages'
# lints. lintian is the build's own (cmake/sbuild.conf).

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

# The keyring package, made by the native tree alone, where there is a key.
if(NOT CMAKE_CROSSCOMPILING AND CATALOGO_PUBLIC_KEY_FILES)
  set(keyring ${packages})
  list(FILTER keyring INCLUDE REGEX "-archive-keyring_")
  add_test(NAME deb.keyring
    COMMAND bash ${here}/check-keyring.sh ${keyring} ${PROJECT_VERSION} ${CATALOGO_URL}
            ${CATALOGO_PUBLIC_KEYS} ${here}/keyring-contents.txt ${here}/keyring-sources.txt)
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

# The package's autopkgtest, in a testbed of the build's Debian, where the
# installed program can run: not a cross build's. piuparts installs and
# purges every .deb of the build in another, and finds nothing left; it
# makes its root with chroot and device files, which takes root.
set(upload ${CATALOGO_PACKAGES_DIR}/debian/${PROJECT_NAME}_${PROJECT_VERSION})
set(testbed ${CATALOGO_PACKAGES_DIR}/debian/root.tar)
if(NOT CMAKE_CROSSCOMPILING)
  find_program(CATALOGO_AUTOPKGTEST autopkgtest)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  # For root, util-linux 2.38's unshare --map-auto, which the backend runs,
  # takes the first line of /etc/subuid whose name is not a number (a name
  # reads as uid 0).
  set(first_range)
  if(uid STREQUAL "0" AND EXISTS /etc/subuid)
    file(STRINGS /etc/subuid first_range LIMIT_COUNT 1)
  endif()
  if(NOT CATALOGO_AUTOPKGTEST)
    set(hint "Debian package autopkgtest")
    catalogo_add_skipped(deb.autopkgtest "autopkgtest not found (${hint})")
  elseif(uid STREQUAL "0" AND NOT first_range MATCHES "^root:")
    catalogo_add_skipped(deb.autopkgtest
      "as root, autopkgtest's unshare backend needs root's range first in /etc/subuid and /etc/subgid")
  else()
    add_test(NAME deb.autopkgtest
      COMMAND bash ${here}/check-autopkgtest.sh ${deb} ${upload}.dsc ${testbed} ${work}/autopkgtest)
  endif()
  find_program(CATALOGO_PIUPARTS piuparts PATHS /usr/sbin)
  if(NOT CATALOGO_PIUPARTS)
    set(hint "Debian package piuparts")
    catalogo_add_skipped(deb.piuparts "piuparts not found (${hint})")
  elseif(NOT uid STREQUAL "0")
    catalogo_add_skipped(deb.piuparts "piuparts makes its roots with chroot and device files, which takes root")
  else()
    add_test(NAME deb.piuparts
      COMMAND bash ${here}/check-piuparts.sh ${CATALOGO_PIUPARTS} ${testbed} ${work}/piuparts
              ${upload}_${arch}.changes)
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
    set(hint "Debian packages mandoc and groff")
    catalogo_add_skipped(deb.man-pages "needs mandoc and groff (${hint})")
  endif()
endif()
