# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE): the
# members of the archive and its headers then carry the changelog's date
# instead of the clock's. A ZIP stores local time, so that is UTC too.
if(CPACK_CATALOGO_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_CATALOGO_SOURCE_DATE_EPOCH}")
endif()
set(ENV{TZ} UTC0)
