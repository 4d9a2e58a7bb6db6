# Prints what a message says to install for NAMES, as the project's
# configure reads it from release/manifest.json.
# usage: cmake -DSOURCE=... -DNAMES=<a;b;...> -P debian-package.cmake

cmake_minimum_required(VERSION 3.25)
include("${SOURCE}/cmake/debian-packages.cmake")
catalogo_debian_hint(hint ${NAMES})
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${hint}")
