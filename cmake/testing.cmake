# How tests are registered; each folder of tests labels its own (LABELS).

# The project's Python runs as modules from the tree's top: a test runs them
# through this, as CTest drops a folder's LABELS from a test that has a
# WORKING_DIRECTORY.
set(CATALOGO_FROM_TOP ${CMAKE_COMMAND} -E chdir ${PROJECT_SOURCE_DIR})

# A test that cannot run here: skipped, saying why (strings joined), and
# configure says so too, so that the reason is seen without `ctest -V`.
function(catalogo_add_skipped name)
  string(CONCAT reason ${ARGN})
  message(STATUS "Skipped: ${name}: ${reason}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "${name} skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:")
endfunction()

# Both the memcheck tests and the benchmark run under valgrind.
find_program(CATALOGO_VALGRIND valgrind)

# Whether a small program, built as this tree builds the program with OPTIONS
# added, runs silent under MEMCHECK (valgrind and its options); else
# VALGRIND_SAID how it ended.
function(catalogo_valgrind_probe result)
  cmake_parse_arguments(PARSE_ARGV 1 probe "" "" "MEMCHECK;OPTIONS")
  set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
  set(program "${PROJECT_BINARY_DIR}/CMakeFiles/catalogo-valgrind-probe")
  get_property(runtime TARGET catalogo-runtime PROPERTY INTERFACE_LINK_OPTIONS)
  try_compile(built SOURCE_FROM_CONTENT probe.cpp [[
#include <iostream>
#include <string>
int main() {
    std::string word;
    std::cin >> word;
    std::cout << word << std::endl;
}
]]
    NO_CACHE COMPILE_DEFINITIONS ${probe_OPTIONS} CXX_STANDARD 17
    LINK_OPTIONS ${runtime}
    OUTPUT_VARIABLE log COPY_FILE "${program}")
  if(NOT built)
    message(FATAL_ERROR "A program to ask valgrind about does not build:\n${log}")
  endif()
  file(WRITE "${program}.in" "parola\n")
  execute_process(COMMAND ${probe_MEMCHECK} "${program}" INPUT_FILE "${program}.in"
    OUTPUT_VARIABLE output ERROR_VARIABLE said RESULT_VARIABLE status TIMEOUT 120)
  file(REMOVE "${program}" "${program}.in")
  if(status EQUAL 0 AND output STREQUAL "parola\n" AND said STREQUAL "")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
    set(VALGRIND_SAID "status ${status}, and writes on standard error:\n${said}" PARENT_SCOPE)
  endif()
endfunction()

# VAR: the compile options of debug information that MEMCHECK's valgrind
# reads, none or -gdwarf-4. Valgrind 3.19, Debian 12's, reads GCC's DWARF 5
# but stops at forms that clang 14 writes (DW_FORM_addrx, DW_FORM_rnglistx),
# saying so on standard error, where memcheck's runs must say nothing. Kept
# until the valgrind, the compiler or the flags change.
function(catalogo_memcheck_debug_options var)
  cmake_parse_arguments(PARSE_ARGV 1 memcheck "" "" "MEMCHECK")
  execute_process(COMMAND ${CATALOGO_VALGRIND} --version
    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  string(JOIN " " asked ${memcheck_MEMCHECK} ${version} ${CMAKE_CXX_COMPILER}
    ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}})
  if(NOT asked STREQUAL "$CACHE{CATALOGO_MEMCHECK_ASKED}")
    set(options)
    # With -g, which another build type may leave out and the mutant's test needs.
    catalogo_valgrind_probe(read MEMCHECK ${memcheck_MEMCHECK} OPTIONS -g)
    if(NOT read)
      set(said "${VALGRIND_SAID}")
      catalogo_valgrind_probe(read MEMCHECK ${memcheck_MEMCHECK} OPTIONS -g -gdwarf-4)
      if(read)
        set(options -gdwarf-4)
      else()
        message(WARNING "${version} is not silent on a small program built as this tree "
          "builds the program, whether its debug information is the compiler's own or "
          "DWARF 4, so the memcheck tests will fail. On the compiler's own it ends with ${said}")
      endif()
    endif()
    set(CATALOGO_MEMCHECK_DEBUG_OPTIONS "${options}" CACHE INTERNAL
      "The compile options of the program's debug information that valgrind reads")
    set(CATALOGO_MEMCHECK_ASKED "${asked}" CACHE INTERNAL
      "What valgrind was asked about: itself, the compiler and the flags")
  endif()
  if(CATALOGO_MEMCHECK_DEBUG_OPTIONS)
    message(STATUS "${version} does not read the debug information that "
      "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} writes by default: the "
      "program is built with ${CATALOGO_MEMCHECK_DEBUG_OPTIONS}, which it reads")
  endif()
  set(${var} "${CATALOGO_MEMCHECK_DEBUG_OPTIONS}" PARENT_SCOPE)
endfunction()

# The groups of the test runner, each run as one CTest test: NAME=GTEST_FILTER.
set(CATALOGO_GROUP_transcripts "*Transcripts.*")
set(CATALOGO_GROUP_conversation "Conversation.*")
set(CATALOGO_GROUP_increase "*IncreaseOrder.*")
set(CATALOGO_GROUP_faults "*Faults.*")
set(CATALOGO_GROUP_robustness "Robustness.*")
set(CATALOGO_GROUP_console "*Consoles.*")

# GROUPS of tests as NAME.GROUP against COMMAND, which starts the program (a
# launcher may stand first); WINDOWS: the Windows program. SHARDS n splits
# each group into NAME.GROUP-1 to -n, run side by side. COST: rough seconds,
# for a tree without timings, so that CTest starts the longest first.
function(catalogo_add_suite name)
  cmake_parse_arguments(PARSE_ARGV 1 suite "WINDOWS" "SHARDS;COST"
    "GROUPS;COMMAND;FIXTURES;ENVIRONMENT")
  set(options)
  if(suite_WINDOWS)
    set(options --windows)
  endif()
  if(NOT suite_SHARDS)
    set(suite_SHARDS 1)
  endif()
  foreach(group IN LISTS suite_GROUPS)
    foreach(shard RANGE 1 ${suite_SHARDS})
      set(test ${name}.${group})
      set(environment ${suite_ENVIRONMENT})
      if(suite_SHARDS GREATER 1)
        set(test ${test}-${shard})
        math(EXPR index "${shard} - 1")
        list(APPEND environment GTEST_TOTAL_SHARDS=${suite_SHARDS} GTEST_SHARD_INDEX=${index})
      endif()
      add_test(NAME ${test}
        COMMAND catalogo-cd-tests --gtest_filter=${CATALOGO_GROUP_${group}} ${options}
                -- ${suite_COMMAND})
      # No COST is CTest's own, 0.
      set_tests_properties(${test} PROPERTIES COST "${suite_COST}"
        FIXTURES_REQUIRED "${suite_FIXTURES}" ENVIRONMENT "${environment}")
      # The console tests need a pseudo-terminal, which a build root may lack.
      if(group STREQUAL "console")
        set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: no pseudo-terminal")
      endif()
    endforeach()
  endforeach()
endfunction()
