# Signs a Windows executable or installer with Authenticode, in place, with
# osslsigncode: SHA-256, the program's name, and the signing time set to
# EPOCH, the changelog's date, so that the same key signs the same file to
# the same bytes (an RSA key: its signatures hold nothing random).
# usage: cmake -DFILE=... -DOSSLSIGNCODE=... -DCERTIFICATE=<PEM> -DKEY=<PEM>
#              -DNAME=... -DEPOCH=... -P authenticode.cmake
# or include() it and call catalogo_authenticode(FILE) with the same variables.

cmake_minimum_required(VERSION 3.25)

function(catalogo_authenticode file)
  execute_process(
    COMMAND "${OSSLSIGNCODE}" sign -certs "${CERTIFICATE}" -key "${KEY}" -h sha256
            -n "${NAME}" -time "${EPOCH}" -in "${file}" -out "${file}.signed"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME "${file}.signed" "${file}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  catalogo_authenticode("${FILE}")
endif()
