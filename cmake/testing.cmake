# How tests are registered: a test that cannot run here, and a suite of the
# test runner's groups against one way of starting the program. Each folder
# of tests labels its own (the LABELS directory property).

# A test that cannot run here shows up as skipped, its output saying why, and
# configure says so too, so that the reason is seen without `ctest -V`.
# The reason may come in several strings, which are joined.
function(catalogo_add_skipped name)
  string(CONCAT reason ${ARGN})
  message(STATUS "Skipped: ${name}: ${reason}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "${name} skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:")
endfunction()

# Both the memcheck tests and the benchmark run under valgrind.
find_program(CATALOGO_VALGRIND valgrind)

# The groups of the test runner, each run as one CTest test: NAME=GTEST_FILTER.
set(CATALOGO_GROUP_transcripts "*Transcripts.*")
set(CATALOGO_GROUP_conversation "Conversation.*")
set(CATALOGO_GROUP_increase "*IncreaseOrder.*")
set(CATALOGO_GROUP_faults "*Faults.*")
set(CATALOGO_GROUP_robustness "Robustness.*")
set(CATALOGO_GROUP_console "*Consoles.*")

# Registers GROUPS of tests against one way of starting the program, as
# NAME.GROUP. COMMAND starts the program; a launcher may stand first. WINDOWS says the program is the Windows one. With
# SHARDS n, each group is split into n tests, NAME.GROUP-1 to NAME.GROUP-n,
# that can run side by side. COST gives each test its rough seconds for a
# build tree that has no timings yet, so that CTest starts the longest first.
function(catalogo_add_suite name)
  cmake_parse_arguments(PARSE_ARGV 1 suite "WINDOWS" "SHARDS;COST"
    "GROUPS;COMMAND;FIXTURES;ENVIRONMENT")
  set(options)
  if(suite_WINDOWS)
    list(APPEND options --windows)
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
      set_tests_properties(${test} PROPERTIES
        FIXTURES_REQUIRED "${suite_FIXTURES}" ENVIRONMENT "${environment}")
      if(suite_COST)
        set_tests_properties(${test} PROPERTIES COST ${suite_COST})
      endif()
      # The console tests need a pseudo-terminal, which a build root may lack.
      if(group STREQUAL "console")
        set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: no pseudo-terminal")
      endif()
    endforeach()
  endforeach()
endfunction()
