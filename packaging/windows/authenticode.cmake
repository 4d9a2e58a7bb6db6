# Authenticode, with osslsigncode, three ways:
#
# Signs a Windows executable or installer, in place: SHA-256, the program's
# name, and the signing time set to EPOCH, the changelog's date, so that the
# same key signs the same file to the same bytes (an RSA key: its signatures
# hold nothing random); with TIMESTAMP_URL, a time-stamping authority's
# (RFC 3161) timestamp, which keeps the signature valid after the
# certificate expires, and which is new each time. So each signed file is
# kept in KEEP, by what it is signed from: the same file signed again in the
# same tree (its packages made at another version) is that copy, the same
# bytes.
# usage: cmake -DFILE=... -DOSSLSIGNCODE=... -DCERTIFICATE=<PEM> -DKEY=<PEM>
#              -DNAME=... -DEPOCH=... [-DTIMESTAMP_URL=...] [-DKEEP=<folder>]
#              -P authenticode.cmake
#
# Attaches to a file, in place, the signature that a release detached from
# its own (below), which gives the release's bytes: a rebuild's file gets
# the release's signature without its keys, and without a second timestamp.
# A signature that does not match the file stops with a message; its chain
# is checked against CA (the root of the certificate and of the timestamp),
# else against the system's roots, where it only warns.
# usage: cmake -DFILE=... -DOSSLSIGNCODE=... -DSIGNATURE=<file> [-DCA=<PEM>]
#              -P authenticode.cmake
#
# Detaches the signatures of a release's Windows files, the executable's
# from the executable in the ZIP and the installer's from the installer,
# into SIGNATURES, as <file's name>.p7s (DER), which the windows preset
# attaches with -DCATALOGO_AUTHENTICODE_SIGNATURES=<that folder>.
# usage: cmake -DZIP=... -DMSI=... -DSIGNATURES=<folder> [-DOSSLSIGNCODE=...]
#              -P authenticode.cmake
#
# Or include() it and call catalogo_authenticode(FILE) or
# catalogo_authenticode_attach(FILE SIGNATURE) with the same variables.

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
  # osslsigncode checks the signature once attached: its digest against the
  # file's (MISMATCH where they differ), then its chain.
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
