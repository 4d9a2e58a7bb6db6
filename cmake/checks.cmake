# Static checks over the project's own sources, as tests labelled `checks`:
# the formatter and cppcheck, which take a second, in every tree; clang-tidy,
# which takes minutes of processor time, only where CATALOGO_LINT asks for it
# (the `lint` preset), so that the everyday test command stays quick. A check
# whose tool is missing shows up as a skipped test that names the tool.

option(CATALOGO_LINT "Run clang-tidy over every source as a test" OFF)

file(GLOB catalogo_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/main.cpp"
  "${PROJECT_SOURCE_DIR}/tests/*.cpp" "${PROJECT_SOURCE_DIR}/tests/support/*.cpp"
  "${PROJECT_SOURCE_DIR}/bench/*.cpp")
file(GLOB catalogo_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.hpp")

find_program(CATALOGO_CLANG_FORMAT clang-format)
if(CATALOGO_CLANG_FORMAT)
  add_test(NAME checks.clang-format
    COMMAND ${CATALOGO_CLANG_FORMAT} --dry-run --Werror ${catalogo_sources} ${catalogo_headers})
else()
  catalogo_add_skipped(checks.clang-format checks "needs clang-format (Debian package clang-format)")
endif()

find_program(CATALOGO_CLANG_TIDY clang-tidy)
set(catalogo_tidy_tests)
if(NOT CATALOGO_LINT)
  # Off on purpose: nothing to list as skipped.
elseif(CATALOGO_CLANG_TIDY AND CMAKE_EXPORT_COMPILE_COMMANDS)
  # One test a file, so that the files are checked side by side. The static
  # analyzer takes the standard library's functions as documented instead of
  # walking through their code, which costs much and looks at no code of ours.
  foreach(source IN LISTS catalogo_sources)
    get_filename_component(stem "${source}" NAME_WE)
    add_test(NAME checks.clang-tidy.${stem}
      COMMAND ${CATALOGO_CLANG_TIDY} -p ${PROJECT_BINARY_DIR} --quiet
              --extra-arg=-Xclang --extra-arg=-analyzer-config
              --extra-arg=-Xclang --extra-arg=c++-stdlib-inlining=false ${source})
    list(APPEND catalogo_tidy_tests checks.clang-tidy.${stem})
  endforeach()
else()
  catalogo_add_skipped(checks.clang-tidy checks
    "needs clang-tidy (Debian package clang-tidy) and CMAKE_EXPORT_COMPILE_COMMANDS")
  set(catalogo_tidy_tests checks.clang-tidy)
endif()

find_program(CATALOGO_CPPCHECK cppcheck)
if(CATALOGO_CPPCHECK)
  add_test(NAME checks.cppcheck
    COMMAND ${CATALOGO_CPPCHECK} --enable=warning,style,performance,portability
            --error-exitcode=1 --inline-suppr --quiet --std=c++17
            --library=googletest --library=posix --suppress=missingIncludeSystem
            "-DCATALOGO_CASES_DIR=\"\"" ${catalogo_sources})
else()
  catalogo_add_skipped(checks.cppcheck checks "needs cppcheck (Debian package cppcheck)")
endif()

set_tests_properties(checks.clang-format ${catalogo_tidy_tests} checks.cppcheck
  PROPERTIES LABELS checks)
if(CATALOGO_LINT)
  # Rough seconds for a build tree that has no timings yet, so that CTest
  # starts the longest tests first.
  set_tests_properties(${catalogo_tidy_tests} PROPERTIES COST 8)
endif()
