# The changelog's top entry dates every artifact, as SOURCE_DATE_EPOCH does
# Debian's builds. Sets CATALOGO_SOURCE_DATE_EPOCH, empty without
# dpkg-parsechangelog, and CATALOGO_RELEASE_DATE, that day (or today) as
# YYYY-MM-DD.

set(changelog "${PROJECT_SOURCE_DIR}/debian/changelog")

find_program(CATALOGO_DPKG_PARSECHANGELOG dpkg-parsechangelog)
set(CATALOGO_SOURCE_DATE_EPOCH "")
if(CATALOGO_DPKG_PARSECHANGELOG)
  execute_process(
    COMMAND ${CATALOGO_DPKG_PARSECHANGELOG} -l "${changelog}" -STimestamp
    OUTPUT_VARIABLE CATALOGO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endif()
# string(TIMESTAMP) reads SOURCE_DATE_EPOCH, then left as it was, unset
# where it was: empty, clang 19 refuses it in every compile configure runs.
set(saved)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${CATALOGO_SOURCE_DATE_EPOCH}")
string(TIMESTAMP CATALOGO_RELEASE_DATE "%Y-%m-%d" UTC)
if(DEFINED saved)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
else()
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
