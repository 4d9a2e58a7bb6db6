# Authenticode, with osslsigncode, three ways (or include() it and call the
# functions with the same variables):
#
# Signs FILE in place, SHA-256, at EPOCH, the changelog's date: the same key
# (RSA, whose signatures hold nothing random) signs the same file to the
# same bytes. A timestamp (RFC 3161) keeps the signature valid after the
# certificate expires, and is new each time: so each signed file is kept in
# KEEP, and the same file signed again in the tree is that copy.
# usage: cmake -DFILE=... -DOSSLSIGNCODE=... -DCERTIFICATE=<PEM> -DKEY=<PEM>
#              -DNAME=... -DEPOCH=... [-DTIMESTAMP_URL=...] [-DKEEP=<folder>]
#              -P authenticode.cmake
#
# Attaches to FILE a signature that a release detached: the release's bytes,
# without its keys or a second timestamp. Its chain is checked against CA,
# else against the system's roots, where it only warns.
# usage: cmake -DFILE=... -DOSSLSIGNCODE=... -DSIGNATURE=<file> [-DCA=<PEM>]
#              -P authenticode.cmake
#
# Detaches the signatures of a release's executable (in the ZIP) and
# installer into SIGNATURES, as <file's name>.p7s, which the windows preset
# attaches with -DCATALOGO_AUTHENTICODE_SIGNATURES=<that folder>.
# usage: cmake -DZIP=... -DMSI=... -DSIGNATURES=<folder> [-DOSSLSIGNCODE=...]
#              -P authenticode.cmake

cmake_minimum_required(VERSION 3.25)

function(catalogo_authenticode file)
  set(kept)
  if(KEEP)
    file(SHA256 "${file}" unsigned)
    file(SHA256 "${CERTIFICATE}" certificate)
    string(SHA256 kept "${unsigned} ${certificate} ${NAME} ${EPOCH} ${TIMESTAMP_URL}")
    set(kept "${KEEP}/${kept}")
    if(EXISTS "${kept}")
      file(REMOVE "${file}")
      file(COPY_FILE "${kept}" "${file}")
      return()
    endif()
  endif()
  set(timestamp)
  if(TIMESTAMP_URL)
    set(timestamp -ts "${TIMESTAMP_URL}")
  endif()
  execute_process(
    COMMAND "${OSSLSIGNCODE}" sign -certs "${CERTIFICATE}" -key "${KEY}" -h sha256
            -n "${NAME}" -time "${EPOCH}" ${timestamp} -in "${file}" -out "${file}.signed"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME "${file}.signed" "${file}")
  if(kept)
    file(MAKE_DIRECTORY "${KEEP}")
    file(COPY_FILE "${file}" "${kept}")
  endif()
endfunction()

function(catalogo_authenticode_attach file signature)
  set(roots)
  if(CA)
    set(roots -CAfile "${CA}" -TSA-CAfile "${CA}")
  endif()
  file(REMOVE "${file}.signed")
  execute_process(
    COMMAND "${OSSLSIGNCODE}" attach-signature -sigin "${signature}" ${roots}
            -in "${file}" -out "${file}.signed"
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  # osslsigncode checks the attached signature's digest (MISMATCH), then its chain.
  if(NOT status EQUAL 0)
    if(output MATCHES "MISMATCH" OR NOT EXISTS "${file}.signed")
      file(REMOVE "${file}.signed")
      message(FATAL_ERROR "${output}\nThe Authenticode signature ${signature} does not match "
        "${file}: it signs other bytes than this build's (another version or commit, or other "
        "tools than the release's).")
    elseif(CA)
      file(REMOVE "${file}.signed")
      message(FATAL_ERROR "${output}\nThe Authenticode signature ${signature} matches ${file}, "
        "but does not verify against ${CA}.")
    endif()
    message(WARNING "The Authenticode signature ${signature} matches ${file}, but the system's "
      "roots do not verify it: name its root in CATALOGO_AUTHENTICODE_CA to check it.")
  endif()
  file(RENAME "${file}.signed" "${file}")
endfunction()

function(catalogo_authenticode_detach zip msi folder)
  set(unzipped "${folder}/unzipped")
  file(REMOVE_RECURSE "${unzipped}")
  file(ARCHIVE_EXTRACT INPUT "${zip}" DESTINATION "${unzipped}" PATTERNS *.exe)
  file(GLOB exes "${unzipped}/*.exe")
  if(NOT exes)
    message(FATAL_ERROR "${zip} holds no executable.")
  endif()
  foreach(file IN LISTS exes ITEMS "${msi}")
    get_filename_component(name "${file}" NAME)
    file(REMOVE "${folder}/${name}.p7s")
    execute_process(
      COMMAND "${OSSLSIGNCODE}" extract-signature -in "${file}" -out "${folder}/${name}.p7s"
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  file(REMOVE_RECURSE "${unzipped}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT OSSLSIGNCODE)
    set(OSSLSIGNCODE osslsigncode)
  endif()
  if(DEFINED ZIP)
    file(MAKE_DIRECTORY "${SIGNATURES}")
    catalogo_authenticode_detach("${ZIP}" "${MSI}" "${SIGNATURES}")
  elseif(DEFINED SIGNATURE)
    catalogo_authenticode_attach("${FILE}" "${SIGNATURE}")
  else()
    catalogo_authenticode("${FILE}")
  endif()
endif()
