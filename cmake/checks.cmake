# Checks that run with the tests: the formatter, clang-tidy and cppcheck over
# the project's own sources. A check whose tool is missing shows up as a
# skipped test that names the tool.

file(GLOB catalogo_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/main.cpp"
  "${PROJECT_SOURCE_DIR}/tests/*.cpp" "${PROJECT_SOURCE_DIR}/tests/support/*.cpp"
  "${PROJECT_SOURCE_DIR}/bench/*.cpp")
file(GLOB catalogo_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.hpp")

find_program(CATALOGO_CLANG_FORMAT clang-format)
if(CATALOGO_CLANG_FORMAT)
  add_test(NAME checks.clang-format
    COMMAND ${CATALOGO_CLANG_FORMAT} --dry-run --Werror ${catalogo_sources} ${catalogo_headers})
else()
  catalogo_add_skipped(checks.clang-format checks "clang-format not found")
endif()

find_program(CATALOGO_CLANG_TIDY clang-tidy)
if(CATALOGO_CLANG_TIDY AND CMAKE_EXPORT_COMPILE_COMMANDS)
  # One test a file, so that the files are checked side by side. The static
  # analyzer treats the standard library's functions as the library documents
  # them instead of walking through their code: that walk was most of its time
  # in the test files, and found nothing in the project's own code.
  set(catalogo_tidy_tests)
  foreach(source IN LISTS catalogo_sources)
    get_filename_component(stem "${source}" NAME_WE)
    add_test(NAME checks.clang-tidy.${stem}
      COMMAND ${CATALOGO_CLANG_TIDY} -p ${PROJECT_BINARY_DIR} --quiet
              --extra-arg=-Xclang --extra-arg=-analyzer-config
              --extra-arg=-Xclang --extra-arg=c++-stdlib-inlining=false ${source})
    list(APPEND catalogo_tidy_tests checks.clang-tidy.${stem})
  endforeach()
else()
  catalogo_add_skipped(checks.clang-tidy checks "needs clang-tidy and CMAKE_EXPORT_COMPILE_COMMANDS")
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
  catalogo_add_skipped(checks.cppcheck checks "cppcheck not found")
endif()

set_tests_properties(checks.clang-format ${catalogo_tidy_tests} checks.cppcheck
  PROPERTIES LABELS checks)
# Rough seconds for a build tree that has no timings yet, so that CTest starts
# the longest tests first.
set_tests_properties(${catalogo_tidy_tests} PROPERTIES COST 8)
