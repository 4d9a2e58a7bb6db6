# The folder of the releaser's public keys in force, a FINGERPRINT.asc each,
# which the keyring and release packages carry and a release signs with:
# packaging/keys/, where a releaser commits theirs, or the folder that
# CATALOGO_PUBLIC_KEYS names in the environment, as the release hands its
# folder down. The default of the package trees' one setting of it
# (packaging.cmake), which each kind takes.
set(CATALOGO_DEFAULT_PUBLIC_KEYS "${CMAKE_CURRENT_LIST_DIR}/keys")
if(DEFINED ENV{CATALOGO_PUBLIC_KEYS})
  set(CATALOGO_DEFAULT_PUBLIC_KEYS "$ENV{CATALOGO_PUBLIC_KEYS}")
endif()
