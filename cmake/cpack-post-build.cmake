# Run by CPack once it has made a package (CPACK_POST_BUILD_SCRIPTS), at the
# version it made it, before it copies the package from its staging folder
# to the packages' (CPACK_PACKAGE_DIRECTORY): what follows from each package,
# made beside it there, so that one package command makes all of a tree's
# packages at any version.
#   an RPM   in the native tree, catalogo-cd-release beside it (rpm.cmake);
#            their signatures, with the releaser's key where there is one
#            (sign-rpm.sh)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.rpm$")
    set(rpms "${package}")
    set(release_rpm)
    if(CPACK_CATALOGO_RELEASE_SPEC)
      # Built in a scratch _topdir of its own, from the source tree, by the
      # spec's rpmbuild, under SOURCE_DATE_EPOCH (cpack-config.cmake): the
      # same bytes whatever the folder and the umask.
      set(top "${CPACK_TOPLEVEL_DIRECTORY}/release-rpm")
      file(REMOVE_RECURSE "${top}")
      execute_process(
        COMMAND "${CPACK_CATALOGO_RPMBUILD}" -bb --quiet
                --define "_topdir ${top}" --define "_sourcedir ${CPACK_CATALOGO_SOURCE_DIR}"
                --define "_rpmdir ${top}/RPMS"
                --define "_rpmfilename %%{NAME}-%%{VERSION}-%%{RELEASE}.%%{ARCH}.rpm"
                --define "catalogo_version ${CPACK_PACKAGE_VERSION}"
                --define "catalogo_release ${CPACK_RPM_PACKAGE_RELEASE}"
                --define "catalogo_url ${CPACK_RPM_PACKAGE_URL}"
                --define "catalogo_vendor ${CPACK_PACKAGE_VENDOR}"
                --define "packager ${CPACK_CATALOGO_MAINTAINER}"
                --define "catalogo_changelog ${CPACK_RPM_CHANGELOG_FILE}"
                --define "catalogo_keys ${CPACK_CATALOGO_PUBLIC_KEYS}"
                "${CPACK_CATALOGO_RELEASE_SPEC}"
        COMMAND_ERROR_IS_FATAL ANY)
      set(release_rpm
        "${top}/RPMS/${CPACK_PACKAGE_NAME}-release-${CPACK_PACKAGE_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}.noarch.rpm")
      list(APPEND rpms "${release_rpm}")
    endif()
    if(CPACK_CATALOGO_RPM_KEY)
      execute_process(
        COMMAND bash "${CPACK_CATALOGO_SOURCE_DIR}/cmake/sign-rpm.sh" "${CPACK_CATALOGO_RPM_KEY}"
                "${CPACK_CATALOGO_SOURCE_DATE_EPOCH}" ${rpms}
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    # Into the packages' folder once it is whole, signed where it is to be.
    if(release_rpm)
      get_filename_component(name "${release_rpm}" NAME)
      file(RENAME "${release_rpm}" "${CPACK_PACKAGE_DIRECTORY}/${name}")
    endif()
  endif()
endforeach()
