# The Windows packages: catalogo-cd.exe, with its version details, manifest
# and icon, in a ZIP by CPack and in an installer of the ZIP's files by wixl
# (make-msi.cmake).

find_program(CATALOGO_WIXL wixl)
find_program(CATALOGO_MSIBUILD msibuild)
find_program(CATALOGO_FAKETIME faketime)
find_program(CATALOGO_FAKEROOT fakeroot)
if(NOT CATALOGO_WIXL OR NOT CATALOGO_MSIBUILD OR NOT CATALOGO_FAKETIME OR NOT CATALOGO_FAKEROOT)
  message(FATAL_ERROR "The Windows package needs wixl, msibuild and faketime (the installer) "
    "and fakeroot (the ZIP): install the Debian packages wixl, msitools, faketime and fakeroot.")
endif()
# A ZIP records the owner of each entry (its Unix extra field): under
# fakeroot every entry is root's, whoever builds.
set(CATALOGO_CPACK_LAUNCHER ${CATALOGO_FAKEROOT})
set(windows_dir "${CMAKE_CURRENT_LIST_DIR}")

# One file that runs on any Windows: no C++ runtime or threads DLL beside it.
target_link_options(catalogo-runtime INTERFACE -static)

# Version details for Explorer, the manifest and the icon, by windres.
enable_language(RC)
set(CATALOGO_MANIFEST "${PROJECT_BINARY_DIR}/catalogo-cd.manifest")
configure_file(${windows_dir}/catalogo-cd.manifest.in "${CATALOGO_MANIFEST}" @ONLY)
set(CATALOGO_ICON "${windows_dir}/catalogo-cd.ico")
configure_file(${windows_dir}/catalogo-cd.rc.in catalogo-cd.rc @ONLY)
set_source_files_properties("${PROJECT_BINARY_DIR}/catalogo-cd.rc" PROPERTIES
  OBJECT_DEPENDS "${CATALOGO_ICON}")
target_sources(catalogo-cd PRIVATE "${PROJECT_BINARY_DIR}/catalogo-cd.rc" "${CATALOGO_ICON}")
# The linker stamps an executable with SOURCE_DATE_EPOCH, else with the clock.
if(CATALOGO_SOURCE_DATE_EPOCH)
  set_target_properties(catalogo-cd PROPERTIES CXX_LINKER_LAUNCHER
    "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${CATALOGO_SOURCE_DATE_EPOCH}")
endif()

# A ZIP that unpacks into the folder the user chose, not one more inside it.
install(TARGETS catalogo-cd RUNTIME DESTINATION .)
# The read-me's title names the version, underlined to its length.
set(CATALOGO_LEGGIMI_TITLE "${PROJECT_NAME} ${PROJECT_VERSION} per Windows")
string(REGEX REPLACE "." "=" CATALOGO_LEGGIMI_RULE "${CATALOGO_LEGGIMI_TITLE}")
# Notepad of older Windows shows LF-only text as one long line.
configure_file(${windows_dir}/LEGGIMI.txt LEGGIMI.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
# The executable holds the mingw-w64 runtime, winpthreads and GCC's runtime:
# their notices and licences go with it.
set(CATALOGO_NOTICES "${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt")
catalogo_install_files(.
  "${PROJECT_BINARY_DIR}/LEGGIMI.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt" "${CATALOGO_NOTICES}")
# Signed with Authenticode where the releaser names a certificate, once the
# install has stripped it, so that the ZIP and the installer hold it signed.
# Or, taking precedence, a release's detached signatures attached instead
# (authenticode.cmake): the release's bytes again, without its keys.
set(CATALOGO_AUTHENTICODE_CERTIFICATE "$ENV{CATALOGO_AUTHENTICODE_CERTIFICATE}" CACHE FILEPATH
  "The certificate (PEM) that signs the executable and the installer; empty for none")
set(CATALOGO_AUTHENTICODE_KEY "$ENV{CATALOGO_AUTHENTICODE_KEY}" CACHE FILEPATH
  "The certificate's private key (PEM)")
set(CATALOGO_TIMESTAMP_URL "$ENV{CATALOGO_TIMESTAMP_URL}" CACHE STRING
  "The RFC 3161 time-stamping authority whose timestamps the signatures carry; empty for none")
set(CATALOGO_AUTHENTICODE_CA "$ENV{CATALOGO_AUTHENTICODE_CA}" CACHE FILEPATH
  "The root that the certificate and the timestamps chain to, for the signatures' checks")
set(CATALOGO_AUTHENTICODE_SIGNATURES "" CACHE PATH
  "A folder of a release's detached signatures, attached instead of signing; empty for none")
# The ZIP and the installer, as the manifest names them: the installer is
# named after the ZIP (make-msi.cmake).
catalogo_pick(zip CATALOGO_PACKAGE_FILES "\\.zip$")
catalogo_pick(msi_name CATALOGO_PACKAGE_FILES "\\.msi$")
string(REGEX REPLACE "\\.zip$" "" package "${zip}")
set(sign_arguments)
set(exe_arguments)
set(exe_signature)
set(msi_signature)
if(CATALOGO_AUTHENTICODE_SIGNATURES OR CATALOGO_AUTHENTICODE_CERTIFICATE)
  find_program(CATALOGO_OSSLSIGNCODE osslsigncode)
  if(NOT CATALOGO_OSSLSIGNCODE)
    message(FATAL_ERROR "Authenticode takes osslsigncode (Debian package osslsigncode).")
  endif()
endif()
if(CATALOGO_AUTHENTICODE_SIGNATURES)
  set(exe_signature "${CATALOGO_AUTHENTICODE_SIGNATURES}/catalogo-cd.exe.p7s")
  set(msi_signature "${CATALOGO_AUTHENTICODE_SIGNATURES}/${msi_name}.p7s")
  foreach(name IN ITEMS catalogo-cd.exe ${msi_name})
    if(NOT EXISTS "${CATALOGO_AUTHENTICODE_SIGNATURES}/${name}.p7s")
      message(FATAL_ERROR "CATALOGO_AUTHENTICODE_SIGNATURES, ${CATALOGO_AUTHENTICODE_SIGNATURES}, "
        "holds no ${name}.p7s: detach the signatures of a release's ZIP and installer into it "
        "with packaging/windows/authenticode.cmake.")
    endif()
  endforeach()
  set(sign_arguments "-DOSSLSIGNCODE=${CATALOGO_OSSLSIGNCODE}" "-DCA=${CATALOGO_AUTHENTICODE_CA}"
    "-DSIGNATURES=${CATALOGO_AUTHENTICODE_SIGNATURES}")
  set(exe_arguments "-DSIGNATURE=${exe_signature}")
  message(STATUS "Authenticode signatures attached, not made: ${CATALOGO_AUTHENTICODE_SIGNATURES}")
elseif(CATALOGO_AUTHENTICODE_CERTIFICATE)
  if(NOT CATALOGO_AUTHENTICODE_KEY)
    message(FATAL_ERROR "Signing with CATALOGO_AUTHENTICODE_CERTIFICATE needs its key, "
      "CATALOGO_AUTHENTICODE_KEY.")
  endif()
  set(sign_arguments "-DOSSLSIGNCODE=${CATALOGO_OSSLSIGNCODE}"
    "-DCERTIFICATE=${CATALOGO_AUTHENTICODE_CERTIFICATE}" "-DKEY=${CATALOGO_AUTHENTICODE_KEY}"
    "-DTIMESTAMP_URL=${CATALOGO_TIMESTAMP_URL}" "-DKEEP=${PROJECT_BINARY_DIR}/authenticode")
  message(STATUS "Signed with Authenticode: ${CATALOGO_AUTHENTICODE_CERTIFICATE}")
  if(NOT CATALOGO_TIMESTAMP_URL)
    message(STATUS "The Windows signatures will not outlive their certificate: "
      "CATALOGO_TIMESTAMP_URL names no time-stamping authority to timestamp them.")
  endif()
endif()
if(sign_arguments)
  set(quoted ${sign_arguments} ${exe_arguments})
  list(JOIN quoted "\" \"" quoted)
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\"
    \"-DFILE=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/catalogo-cd.exe\" \"${quoted}\"
    \"-DNAME=${CATALOGO_DISPLAY_NAME}\" -DEPOCH=${CATALOGO_SOURCE_DATE_EPOCH}
    -P \"${windows_dir}/authenticode.cmake\" COMMAND_ERROR_IS_FATAL ANY)")
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${package})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CATALOGO_PROGRAM catalogo-cd.exe)

# The installer's UpgradeCode names the program across all its versions: it
# must never change, or a new version would install beside the old one
# instead of replacing it.
set(CATALOGO_UPGRADE_CODE 6F0C3F5E-2B1D-4C57-9A41-3D1E8C7B5A20)
set(wxs "${windows_dir}/catalogo-cd.wxs")
# `CATALOGO_MSI_COMMAND -- [COMMAND...] FOLDER`: the installer of FOLDER's
# ZIP, which COMMAND, if given, makes first.
set(CATALOGO_MSI_COMMAND "${CMAKE_COMMAND}" "-DVERSION=${PROJECT_VERSION}" "-DPACKAGE=${package}"
  "-DWXS=${wxs}" "-DICON=${CATALOGO_ICON}" "-DWIXL=${CATALOGO_WIXL}"
  "-DMSIBUILD=${CATALOGO_MSIBUILD}" "-DFAKETIME=${CATALOGO_FAKETIME}"
  "-DNAME=${CATALOGO_DISPLAY_NAME}" "-DVENDOR=${CATALOGO_VENDOR}"
  "-DDESCRIPTION=${CATALOGO_DESCRIPTION_IT}" "-DUPGRADE_CODE=${CATALOGO_UPGRADE_CODE}"
  "-DEPOCH=${CATALOGO_SOURCE_DATE_EPOCH}" ${sign_arguments}
  -P "${windows_dir}/make-msi.cmake")
set(CATALOGO_PACKAGE_DEPENDS "${windows_dir}/authenticode.cmake" ${exe_signature})
set(msi "${CATALOGO_PACKAGES_DIR}/${msi_name}")
set(CATALOGO_OTHER_PACKAGE_FILES "${msi}")
catalogo_made(check "${msi}")
add_custom_command(OUTPUT "${msi}"
  COMMAND ${CATALOGO_MSI_COMMAND} -- "${CATALOGO_PACKAGES_DIR}"
  ${check}
  DEPENDS "${CATALOGO_PACKAGES_DIR}/${zip}" "${wxs}" "${CATALOGO_ICON}"
          "${windows_dir}/make-msi.cmake" "${windows_dir}/authenticode.cmake" ${msi_signature}
  VERBATIM)
add_custom_target(catalogo-msi ALL DEPENDS "${msi}")
add_dependencies(catalogo-msi catalogo-package)
