# Checks that run with the tests: the formatter, clang-tidy and cppcheck over
# the project's own sources, and the benchmark of huge answers. A check whose
# tool is missing shows up as a skipped test that names the tool.

file(GLOB catalogo_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/main.cpp"
  "${PROJECT_SOURCE_DIR}/tests/*.cpp" "${PROJECT_SOURCE_DIR}/bench/*.cpp")
file(GLOB catalogo_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/*.hpp")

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

# The benchmark's floor: the same answers read and the same bytes written with
# nothing in between, linked like the program. A normal dialogue is bounded by
# its cost against this one, measured in the same run.
add_executable(catalogo-minimal-dialogue "${PROJECT_SOURCE_DIR}/bench/minimal-dialogue.cpp")
target_link_libraries(catalogo-minimal-dialogue PRIVATE catalogo-options catalogo-runtime)
set_target_properties(catalogo-minimal-dialogue PROPERTIES CXX_EXTENSIONS OFF)

find_program(CATALOGO_GNU_TIME time PATHS /usr/bin NO_DEFAULT_PATH)
if(CATALOGO_VALGRIND AND CATALOGO_GNU_TIME)
  add_test(NAME checks.bench-huge-answers
    COMMAND bash ${PROJECT_SOURCE_DIR}/bench/huge-answers.sh
            $<TARGET_FILE:catalogo-cd> $<TARGET_FILE:catalogo-minimal-dialogue>)
  set_tests_properties(checks.bench-huge-answers PROPERTIES TIMEOUT 600)
else()
  catalogo_add_skipped(checks.bench-huge-answers checks "needs valgrind and GNU time (/usr/bin/time)")
endif()

set_tests_properties(checks.clang-format ${catalogo_tidy_tests} checks.cppcheck
  checks.bench-huge-answers PROPERTIES LABELS checks)
# Rough seconds for a build tree that has no timings yet, so that CTest starts
# the longest tests first.
set_tests_properties(${catalogo_tidy_tests} PROPERTIES COST 8)
set_tests_properties(checks.bench-huge-answers PROPERTIES COST 9)
