# The RPM for Fedora, RHEL, openSUSE and their kin, packed with the tarball
# (tarball.cmake) from its program, so that one package installs on every
# RPM distribution with no library dependency, with the manual pages and
# documents in the FHS places and the licence in /usr/share/licenses, marked
# %license. Made by CPack's RPM generator, which runs rpmbuild; signed, where
# the releaser names an OpenPGP key, by packaging/rpm/sign-rpm.sh.

find_program(CATALOGO_RPMBUILD rpmbuild)
# Debian's own python3 first, which imports python3-debian.
find_program(CATALOGO_PYTHON python3 HINTS /usr/bin)
if(NOT CATALOGO_RPMBUILD OR NOT CATALOGO_PYTHON)
  message(FATAL_ERROR "The RPM is made by rpmbuild, and its %changelog by python3 with "
    "python3-debian: install the Debian packages rpm, python3 and python3-debian.")
endif()

set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_RPM_FILE_NAME
  ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}.${CMAKE_SYSTEM_PROCESSOR}.rpm)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_URL "${CATALOGO_URL}")
catalogo_capitalize(CPACK_RPM_PACKAGE_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CATALOGO_LONG_DESCRIPTION}")
# The program needs nothing of the system: rpm's own requirements alone. Its
# automatic ones would name the dynamic loader's rtld(GNU_HASH) for a static
# PIE, which an RPM distribution without glibc lacks.
set(CPACK_RPM_PACKAGE_AUTOREQPROV no)
# Its files have their places in the file system: no relocation.
set(CPACK_PACKAGE_RELOCATABLE OFF)
# The folders of the system, which the package must not own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1
  /usr/share/man/it /usr/share/man/it/man1 /usr/share/licenses)
set(licence_dir share/licenses/${PROJECT_NAME})
# The tarball has its licence in the README's place; only the RPM installs
# this component (cpack-config.cmake).
catalogo_install_files(${licence_dir} LICENSE COMPONENT rpm)
set(CPACK_RPM_USER_FILELIST "%license /usr/${licence_dir}/LICENSE")

# The changelog is the Debian one, in %changelog's form.
set(CPACK_RPM_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/rpm-changelog")
execute_process(COMMAND ${CATALOGO_PYTHON} "${PROJECT_SOURCE_DIR}/packaging/rpm/rpm-changelog.py"
  "${PROJECT_SOURCE_DIR}/debian/changelog" ${CPACK_RPM_PACKAGE_RELEASE}
  "${CPACK_RPM_CHANGELOG_FILE}" COMMAND_ERROR_IS_FATAL ANY)

# The same bytes whoever builds and whenever: the spec lines of
# packaging/rpm/reproducible.macros, which catalogo-cd-release's spec
# includes too (no build host, every time the changelog's, SOURCE_DATE_EPOCH,
# which cpack-config.cmake sets; the program as the install rules made it).
set(CATALOGO_RPM_MACROS "${PROJECT_SOURCE_DIR}/packaging/rpm/reproducible.macros")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CATALOGO_RPM_MACROS}")
file(READ "${CATALOGO_RPM_MACROS}" macros)
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CATALOGO_MAINTAINER}\n${macros}")

# Signed with the releaser's key once CPack has made it
# (cpack-post-build.cmake); every package command signs it the same way.
# The key is a fingerprint, whose secret part GnuPG holds; none, unsigned.
# An RPM carries one signature: during a rotation, the oldest key's, which
# every user's rpm already trusts. A release hands down the keys that sign,
# oldest first (CATALOGO_SIGNERS); a build by hand names its key with -D.
separate_arguments(signers UNIX_COMMAND "$ENV{CATALOGO_SIGNERS}")
list(POP_FRONT signers signer)
set(CATALOGO_RPM_KEY "${signer}" CACHE STRING
  "The OpenPGP key (its fingerprint, from GnuPG's home) that signs the RPMs; empty for unsigned RPMs")
if(CATALOGO_RPM_KEY)
  set(CPACK_CATALOGO_RPM_KEY "${CATALOGO_RPM_KEY}")
  message(STATUS "Signed with OpenPGP key ${CATALOGO_RPM_KEY}")
endif()

# The native tree makes catalogo-cd-release too, one package for every
# processor (noarch): the repository's entry and the releaser's keys, which
# set up dnf. Its spec, packaging/rpm/catalogo-cd-release.spec, is built
# with rpmbuild beside the program's RPM, at its version, with its changelog
# and signature (cpack-post-build.cmake). The keys are those in force
# (CATALOGO_PUBLIC_KEYS); without one, it is left out.
set(CATALOGO_RELEASE_RPM_FILE_NAME)
if(NOT CMAKE_CROSSCOMPILING AND NOT CATALOGO_PUBLIC_KEY_FILES)
  catalogo_no_key(${PROJECT_NAME}-release)
elseif(NOT CMAKE_CROSSCOMPILING)
  set(CATALOGO_RELEASE_RPM_FILE_NAME
    ${PROJECT_NAME}-release-${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}.noarch.rpm)
  set(CPACK_CATALOGO_RELEASE_SPEC "${PROJECT_SOURCE_DIR}/packaging/rpm/catalogo-cd-release.spec")
  set(CPACK_CATALOGO_RPMBUILD "${CATALOGO_RPMBUILD}")
  set(CPACK_CATALOGO_MAINTAINER "${CATALOGO_MAINTAINER}")
  set(CPACK_CATALOGO_PUBLIC_KEYS "${CATALOGO_PUBLIC_KEYS}")
  list(APPEND CATALOGO_PACKAGE_DEPENDS "${CPACK_CATALOGO_RELEASE_SPEC}" "${CATALOGO_RPM_MACROS}"
    ${CATALOGO_PUBLIC_KEY_FILES} LICENSE debian/changelog)
endif()
