# The tarball for any distribution: its entries, modes and owners, its
# program a hardened static PIE that names no folder of its build; unpacked
# with the README's command, its program runs the transcripts and the
# conversation and man finds its pages; in a native tree its program alone
# runs in an empty root. Included by tests/package/CMakeLists.txt, with its
# launcher and add_runs().
set(here ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME tarball.contents
  COMMAND bash ${here}/check-tarball.sh ${tarball} ${here}/tarball-contents.txt)
# The program packed, before it is stripped, names no folder of this machine
# (hardening.cmake): the packages' bytes do not depend on where the clone lies.
add_test(NAME tarball.build-path
  COMMAND bash ${here}/check-build-path.sh $<TARGET_FILE:catalogo-cd> ${PROJECT_SOURCE_DIR})

# Unpacked with the README's command into a prefix of its own, by the
# script that README.md, which the packages carry, names in tests/package/.
set(unpacked ${work}/prefix)
add_test(NAME tarball.unpack
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/unpack-tarball.sh ${tarball} ${unpacked})
set_tests_properties(tarball.unpack PROPERTIES FIXTURES_SETUP tarball-unpacked)
add_runs(tarball.unpacked tarball-unpacked ${unpacked}/bin/catalogo-cd transcripts conversation)
find_program(CATALOGO_MAN man)
if(CATALOGO_MAN)
  add_test(NAME tarball.man COMMAND bash ${here}/check-man-path.sh ${unpacked})
  set_tests_properties(tarball.man PROPERTIES FIXTURES_REQUIRED tarball-unpacked)
else()
  catalogo_add_skipped(tarball.man "man not found (Debian package man-db)")
endif()

# Nothing but the program in a root of its own, with an empty environment:
# it needs no loader, library or file of the system it runs on.
if(NOT CMAKE_CROSSCOMPILING)
  set(root ${work}/root)
  find_program(CATALOGO_ENV env REQUIRED)
  find_program(CATALOGO_CHROOT chroot PATHS /usr/sbin /sbin)
  find_program(CATALOGO_UNSHARE unshare PATHS /usr/bin /bin)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(enter)
  if(uid STREQUAL "0" AND CATALOGO_CHROOT)
    set(enter ${CATALOGO_CHROOT} ${root})
  elseif(CATALOGO_UNSHARE)
    # Without root, a user namespace of one's own may chroot, where the
    # system allows such namespaces.
    execute_process(COMMAND ${CATALOGO_UNSHARE} --map-root-user --root=/ true
      RESULT_VARIABLE unshare_failed OUTPUT_QUIET ERROR_QUIET)
    if(NOT unshare_failed)
      set(enter ${CATALOGO_UNSHARE} --map-root-user --root=${root})
    endif()
  endif()
  if(enter)
    add_test(NAME tarball.root COMMAND bash ${here}/make-root.sh ${tarball} ${root})
    set_tests_properties(tarball.root PROPERTIES FIXTURES_SETUP tarball-root)
    catalogo_add_suite(tarball.chroot GROUPS transcripts
      COMMAND ${CATALOGO_ENV} -i ${enter} /catalogo-cd FIXTURES tarball-root)
  else()
    catalogo_add_skipped(tarball.chroot
      "neither root for chroot nor user namespaces for unshare --map-root-user here")
  endif()
endif()

# The notices in the tarball name the code that the linker pulled into this
# preset's program, as the manifest's "linked" expects (packaging/manifest.json).
add_test(NAME tarball.notices
  COMMAND ${CATALOGO_FROM_TOP} ${CATALOGO_PYTHON} -m tests.package.check-notices ${unpacked}/${CMAKE_INSTALL_DOCDIR}/THIRD-PARTY-NOTICES
          ${CATALOGO_PRESET})
set_tests_properties(tarball.notices PROPERTIES FIXTURES_REQUIRED tarball-unpacked)
