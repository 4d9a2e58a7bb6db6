# Passes when the check CHECK, run by PYTHON with ARGUMENTS, fails with the
# whole output of EXPECTED: the check finds the faults of a fixture made
# for it. Where PLACE is given, a folder that the output names by its whole
# path, the word PLACE stands for it in EXPECTED. CHECK is a script's path,
# or -m and a module of the project's, run from the top of the tree.
# usage: cmake -DPYTHON=... -DCHECK=... "-DARGUMENTS=..." -DEXPECTED=... [-DPLACE=...] -P fixture.cmake

cmake_minimum_required(VERSION 3.25)
list(GET CHECK -1 name)
get_filename_component(name "${name}" NAME)
execute_process(COMMAND ${PYTHON} ${CHECK} ${ARGUMENTS}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 1 OR errors)
  message(FATAL_ERROR "${name} ${ARGUMENTS} ended with ${result}, not 1:\n${output}${errors}")
endif()
file(READ "${EXPECTED}" expected)
if(PLACE)
  string(REPLACE "PLACE" "${PLACE}" expected "${expected}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "${name} ${ARGUMENTS} says\n${output}\nnot\n${expected}")
endif()
message(STATUS "${name} fails on its fixture as expected:\n${output}")
