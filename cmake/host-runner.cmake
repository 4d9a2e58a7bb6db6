# A cross-built program is driven by a test runner built for this machine: the
# same project configured again, in a tree of its own, with the build
# machine's compiler, of which only the runner is built. It stands in as the
# imported target catalogo-cd-tests, so that catalogo_add_suite works as in a
# native tree, with the emulator as the launcher.

include(ExternalProject)
set(host_tree "${PROJECT_BINARY_DIR}/host")
set(host_runner "${host_tree}/tests/catalogo-cd-tests")
ExternalProject_Add(catalogo-cd-tests-host
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${host_tree}"
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
    -DCATALOGO_WINDOWS=OFF
  # Without GoogleTest the host tree says so at configure and has no runner.
  BUILD_COMMAND ${CMAKE_COMMAND} --build "${host_tree}" --target catalogo-cd-tests
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS "${host_runner}")
add_executable(catalogo-cd-tests IMPORTED)
set_target_properties(catalogo-cd-tests PROPERTIES IMPORTED_LOCATION "${host_runner}")
