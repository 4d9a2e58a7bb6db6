# Run by CPack once it has made the RPM (CPACK_POST_BUILD_SCRIPTS): signs it
# with the releaser's key, dated by the changelog.
execute_process(COMMAND bash "${CPACK_CATALOGO_SOURCE_DIR}/cmake/sign-rpm.sh"
  "${CPACK_CATALOGO_GPG_KEY}" "${CPACK_CATALOGO_SOURCE_DATE_EPOCH}" ${CPACK_PACKAGE_FILES}
  COMMAND_ERROR_IS_FATAL ANY)
