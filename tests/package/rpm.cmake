# The RPM: its files, modes, flags and header, its program a hardened static
# PIE, rpmlint with the answers of packaging/rpm/; signed, its signature;
# unpacked, its program runs the transcripts (under qemu for aarch64) and
# its notices name what the program links; and the next version's RPM, made
# by the same command with the patch number raised, for the release's
# upgrade test.

# rpm's name of the processor built for, in the package's provisions.
set(isa_of_x86_64 x86-64)
set(isa_of_aarch64 aarch-64)
add_test(NAME rpm.rpm
  COMMAND bash ${here}/check-rpm.sh ${package} ${PROJECT_VERSION} ${CMAKE_SYSTEM_PROCESSOR}
          ${isa_of_${CMAKE_SYSTEM_PROCESSOR}} ${here}/rpm-contents.txt ${here}/rpm-header.txt)

find_program(CATALOGO_RPMLINT rpmlint)
if(CATALOGO_RPMLINT)
  set(answers ${PROJECT_SOURCE_DIR}/packaging/rpm)
  add_test(NAME rpm.rpmlint
    COMMAND ${CATALOGO_RPMLINT} -c ${answers}/rpmlint.toml -r ${answers}/catalogo-cd.rpmlintrc ${package})
  # Any finding at all fails it, a warning as much as an error.
  set_tests_properties(rpm.rpmlint PROPERTIES FAIL_REGULAR_EXPRESSION "[1-9][0-9]* (errors|warnings)")
else()
  catalogo_add_skipped(rpm.rpmlint "rpmlint not found (Debian package rpmlint)")
endif()

if(CATALOGO_GPG_KEY)
  add_test(NAME rpm.signature
    COMMAND bash ${here}/check-rpm-signature.sh ${package} ${CATALOGO_GPG_KEY})
endif()

set(extracted ${work}/extracted)
add_test(NAME rpm.extract COMMAND bash ${here}/extract-rpm.sh ${package} ${extracted})
set_tests_properties(rpm.extract PROPERTIES FIXTURES_SETUP rpm-extracted)
add_runs(rpm.extracted rpm-extracted ${extracted}/usr/bin/catalogo-cd transcripts conversation)
add_test(NAME rpm.notices
  COMMAND ${CATALOGO_PYTHON} ${here}/check-notices.py
          ${extracted}/usr/${CMAKE_INSTALL_DOCDIR}/THIRD-PARTY-NOTICES ${CATALOGO_PRESET})
set_tests_properties(rpm.notices PROPERTIES FIXTURES_REQUIRED rpm-extracted)

# The next version: CPack's own command, its version raised by -D.
math(EXPR next_patch "${PROJECT_VERSION_PATCH} + 1")
set(next_version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${next_patch})
string(REPLACE "-${PROJECT_VERSION}-" "-${next_version}-" next_file "${CPACK_RPM_FILE_NAME}")
set(next_command ${CATALOGO_CPACK_COMMAND})
list(LENGTH next_command config)
math(EXPR config "${config} - 1")
list(INSERT next_command ${config} -D CPACK_PACKAGE_VERSION=${next_version}
  -D CPACK_RPM_FILE_NAME=${next_file})
add_test(NAME rpm.next-version COMMAND ${next_command} ${work}/next)
