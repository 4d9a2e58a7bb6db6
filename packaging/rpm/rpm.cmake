# The RPMs, beside the tarball: the program's, from the install the tarball
# packs, and in the native tree catalogo-cd-release, which sets up dnf and
# zypper. Each from its spec by rpmbuild, signed by rpmsign (build-rpms.sh),
# by a target of its own, catalogo-rpm.

find_program(CATALOGO_RPMBUILD rpmbuild)
# Debian's own python3 first, which imports python3-debian.
find_program(CATALOGO_PYTHON python3 HINTS /usr/bin)
if(NOT CATALOGO_RPMBUILD OR NOT CATALOGO_PYTHON)
  message(FATAL_ERROR "The RPMs are made by rpmbuild, and their %changelog by python3 with "
    "python3-debian: install the Debian packages rpm, python3 and python3-debian.")
endif()
set(rpm_dir "${CMAKE_CURRENT_LIST_DIR}")
set(CATALOGO_RPM_RELEASE 1)
catalogo_pick(CATALOGO_RPM_FILES CATALOGO_PACKAGE_FILES "\\.rpm$")

# Only the RPM installs this component (the tarball leaves it out).
catalogo_install_files(share/licenses/${PROJECT_NAME} LICENSE COMPONENT rpm)

set(rpm_changelog "${PROJECT_BINARY_DIR}/rpm-changelog")
execute_process(COMMAND ${CATALOGO_PYTHON} "${rpm_dir}/rpm-changelog.py"
  "${PROJECT_SOURCE_DIR}/debian/changelog" ${CATALOGO_RPM_RELEASE} "${rpm_changelog}"
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${rpm_dir}/rpm-changelog.py")

# An RPM carries one signature: during a rotation, the oldest key's, which
# every user's rpm already trusts. The release hands down the keys that sign,
# oldest first (CATALOGO_SIGNERS); a build by hand names its key with -D.
separate_arguments(signers UNIX_COMMAND "$ENV{CATALOGO_SIGNERS}")
list(POP_FRONT signers signer)
set(CATALOGO_RPM_KEY "${signer}" CACHE STRING
  "The OpenPGP key (its fingerprint, from GnuPG's home) that signs the RPMs; empty for unsigned RPMs")
if(CATALOGO_RPM_KEY)
  message(STATUS "Signed with OpenPGP key ${CATALOGO_RPM_KEY}")
endif()

# catalogo-cd-release (the native tree's alone) carries the keys in force.
catalogo_pick(keyed CATALOGO_KEYED_FILES "\\.rpm$")
set(rpm_keys)
if(keyed)
  set(rpm_keys "--keys=${CATALOGO_PUBLIC_KEYS}")
endif()

# `CATALOGO_RPM_COMMAND [${CATALOGO_RPM_VERSION_OPTION}VERSION] FOLDER`.
catalogo_capitalize(summary "${PROJECT_DESCRIPTION}")
set(CATALOGO_RPM_COMMAND bash "${rpm_dir}/build-rpms.sh"
  "--source=${PROJECT_SOURCE_DIR}" "--build=${PROJECT_BINARY_DIR}" "--cmake=${CMAKE_COMMAND}"
  --arch=${CMAKE_SYSTEM_PROCESSOR} --epoch=${CATALOGO_SOURCE_DATE_EPOCH} "--changelog=${rpm_changelog}"
  ${rpm_keys} --key=${CATALOGO_RPM_KEY} --version=${PROJECT_VERSION}
  "--define=catalogo_release ${CATALOGO_RPM_RELEASE}" "--define=catalogo_summary ${summary}"
  "--define=catalogo_url ${CATALOGO_URL}" "--define=catalogo_vendor ${CATALOGO_VENDOR}"
  "--define=packager ${CATALOGO_MAINTAINER}")
set(CATALOGO_RPM_VERSION_OPTION --version=)
set(CATALOGO_OTHER_PACKAGE_FILES ${CATALOGO_RPM_FILES})
list(TRANSFORM CATALOGO_OTHER_PACKAGE_FILES PREPEND "${CATALOGO_PACKAGES_DIR}/")
# They depend on the command too, written (only when it changes: another
# key, say) so that they are made again.
set(command_file "${PROJECT_BINARY_DIR}/rpm-command")
file(CONFIGURE OUTPUT "${command_file}" CONTENT "${CATALOGO_RPM_COMMAND}" @ONLY)
get_property(installed GLOBAL PROPERTY CATALOGO_INSTALLED_FILES)
catalogo_made(check ${CATALOGO_OTHER_PACKAGE_FILES})
add_custom_command(OUTPUT ${CATALOGO_OTHER_PACKAGE_FILES}
  COMMAND ${CATALOGO_RPM_COMMAND} "${CATALOGO_PACKAGES_DIR}"
  ${check}
  DEPENDS catalogo-cd catalogo-compressed-docs ${installed} "${rpm_dir}/catalogo-cd.spec"
          "${rpm_dir}/catalogo-cd-release.spec" "${rpm_dir}/reproducible.macros"
          "${rpm_dir}/build-rpms.sh" "${rpm_dir}/sign-rpm.sh" "${rpm_changelog}" "${command_file}"
          ${CATALOGO_PUBLIC_KEY_FILES} "${PROJECT_BINARY_DIR}/cmake_install.cmake"
  VERBATIM)
add_custom_target(catalogo-rpm ALL DEPENDS ${CATALOGO_OTHER_PACKAGE_FILES})
# After the tarball's, which makes the notices both pack.
add_dependencies(catalogo-rpm catalogo-package)
