# The default of the folder of the releaser's public keys in force
# (FINGERPRINT.asc): packaging/keys/, or CATALOGO_PUBLIC_KEYS in the
# environment, as the release hands it down.
set(CATALOGO_DEFAULT_PUBLIC_KEYS "${CMAKE_CURRENT_LIST_DIR}/keys")
if(DEFINED ENV{CATALOGO_PUBLIC_KEYS})
  set(CATALOGO_DEFAULT_PUBLIC_KEYS "$ENV{CATALOGO_PUBLIC_KEYS}")
endif()
