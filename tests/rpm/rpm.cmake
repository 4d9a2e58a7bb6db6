# The RPM: its files, modes, flags and header, its program a hardened static
# PIE, rpmlint with the answers of packaging/rpm/; signed, its signature;
# unpacked, its program runs the transcripts (under qemu for aarch64) and
# its notices name what the program links. In the native tree,
# catalogo-cd-release likewise: its files, header, .repo and keys, rpmlint
# and signature.

# Included by tests/package/CMakeLists.txt, in the tarball trees, whose
# package tests' helpers it shares (common.sh, check-notices.py).
set(rpm_tests ${CMAKE_CURRENT_LIST_DIR})

# rpm's name of the processor built for, in the package's provisions.
set(isa_of_x86_64 x86-64)
set(isa_of_aarch64 aarch-64)
add_test(NAME rpm.rpm
  COMMAND bash ${rpm_tests}/check-rpm.sh ${rpm} ${PROJECT_VERSION} ${CMAKE_SYSTEM_PROCESSOR}
          ${isa_of_${CMAKE_SYSTEM_PROCESSOR}} ${rpm_tests}/rpm-contents.txt ${rpm_tests}/rpm-header.txt)

# catalogo-cd-release, the native tree's: its files, header and changelog
# heading, its .repo byte for byte, its keys those in force;
# signed, those keys verify it.
if(release_rpm)
  find_program(CATALOGO_GPG gpg)
  if(CATALOGO_GPG)
    set(signed)
    if(CATALOGO_RPM_KEY)
      set(signed signed)
    endif()
    add_test(NAME rpm.release
      COMMAND bash ${rpm_tests}/check-release-rpm.sh ${release_rpm} ${PROJECT_VERSION}
              ${CATALOGO_PUBLIC_KEYS} ${rpm_tests}/release-rpm-contents.txt
              ${rpm_tests}/release-rpm-header.txt ${rpm_tests}/release-rpm.repo ${signed})
  else()
    catalogo_add_skipped(rpm.release "gpg not found (Debian package gnupg)")
  endif()
endif()

# rpmlint and the signature of each RPM: the program's (rpm.rpmlint,
# rpm.signature) and catalogo-cd-release (rpm.release-rpmlint,
# rpm.release-signature).
set(prefixes rpm.)
set(rpms ${rpm})
if(release_rpm)
  list(APPEND prefixes rpm.release-)
  list(APPEND rpms ${release_rpm})
endif()
find_program(CATALOGO_RPMLINT rpmlint)
set(answers ${PROJECT_SOURCE_DIR}/packaging/rpm)
# What they answer of the signature, signed or not; rpmlint fails on a
# filter that matches nothing, so only the one that applies is given.
if(CATALOGO_RPM_KEY)
  set(signature ${answers}/signed.rpmlintrc)
else()
  set(signature ${answers}/unsigned.rpmlintrc)
endif()
foreach(prefix package IN ZIP_LISTS prefixes rpms)
  if(CATALOGO_RPMLINT)
    add_test(NAME ${prefix}rpmlint
      COMMAND ${CATALOGO_RPMLINT} -c ${answers}/rpmlint.toml -r ${signature} ${package})
    # Any finding at all fails it, a warning as much as an error.
    set_tests_properties(${prefix}rpmlint PROPERTIES FAIL_REGULAR_EXPRESSION "[1-9][0-9]* (errors|warnings)")
  else()
    catalogo_add_skipped(${prefix}rpmlint "rpmlint not found (Debian package rpmlint)")
  endif()
  if(CATALOGO_RPM_KEY)
    add_test(NAME ${prefix}signature
      COMMAND bash ${rpm_tests}/check-rpm-signature.sh ${package} ${CATALOGO_RPM_KEY})
  endif()
endforeach()

set(extracted ${work}/extracted)
add_test(NAME rpm.extract COMMAND bash ${rpm_tests}/extract-rpm.sh ${rpm} ${extracted})
set_tests_properties(rpm.extract PROPERTIES FIXTURES_SETUP rpm-extracted)
add_runs(rpm.extracted rpm-extracted ${extracted}/usr/bin/catalogo-cd transcripts conversation)
add_test(NAME rpm.notices
  COMMAND ${CATALOGO_FROM_TOP} ${CATALOGO_PYTHON} -m tests.package.check-notices
          ${extracted}/usr/${CMAKE_INSTALL_DOCDIR}/THIRD-PARTY-NOTICES ${CATALOGO_PRESET})
set_tests_properties(rpm.notices PROPERTIES FIXTURES_REQUIRED rpm-extracted)

# rpm keeps its database, and rpmlint its dictionary, in the home of whoever
# runs them: these tests give them a home of their own in the tree.
set(home ${work}/home)
file(MAKE_DIRECTORY ${home})
get_property(tests DIRECTORY PROPERTY TESTS)
list(FILTER tests INCLUDE REGEX "^rpm\\.")
set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT HOME=${home})
