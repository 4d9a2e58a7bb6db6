# Cross-compiles for 64-bit ARM Linux (Debian's arm64) with Debian's
# g++-aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CATALOGO_CROSS_PREFIX aarch64-linux-gnu)
find_program(CATALOGO_CROSS_CXX ${CATALOGO_CROSS_PREFIX}-g++)
if(NOT CATALOGO_CROSS_CXX)
  message(FATAL_ERROR "The arm64 build needs ${CATALOGO_CROSS_PREFIX}-g++: install the "
    "Debian package g++-${CATALOGO_CROSS_PREFIX}.")
endif()
set(CMAKE_CXX_COMPILER ${CATALOGO_CROSS_CXX})

# Libraries and headers come from the cross sysroot only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${CATALOGO_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
