# The date of the Debian changelog's top entry, whose version project()
# takes, is the time stamp of every artifact, as SOURCE_DATE_EPOCH is for
# Debian's own builds: the same commit then gives the same bytes whenever it
# is built. Sets CATALOGO_SOURCE_DATE_EPOCH, empty where dpkg-parsechangelog
# is missing (Debian package dpkg-dev), and CATALOGO_RELEASE_DATE, that day
# as YYYY-MM-DD (today's without it).

set(changelog "${PROJECT_SOURCE_DIR}/debian/changelog")

find_program(CATALOGO_DPKG_PARSECHANGELOG dpkg-parsechangelog)
set(CATALOGO_SOURCE_DATE_EPOCH "")
if(CATALOGO_DPKG_PARSECHANGELOG)
  execute_process(
    COMMAND ${CATALOGO_DPKG_PARSECHANGELOG} -l "${changelog}" -STimestamp
    OUTPUT_VARIABLE CATALOGO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endif()
# string(TIMESTAMP) reads the date from SOURCE_DATE_EPOCH where it is set.
# Then the variable is as it was, unset where it was unset: set() would
# leave it empty, which clang 19 (Debian 13's) refuses in every compile
# that configure runs.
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
