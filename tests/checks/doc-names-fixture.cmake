# Passes when doc-names.py fails on the page DOC with the whole output of
# EXPECTED: the check finds what a page names that the tree lacks.
# usage: cmake -DPYTHON=... -DROOT=... -DDOC=... -DEXPECTED=... -P doc-names-fixture.cmake

cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/doc-names.py ${ROOT} ${DOC}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 1 OR errors)
  message(FATAL_ERROR "doc-names.py on ${DOC} ended with ${result}, not 1:\n${output}${errors}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "doc-names.py on ${DOC} says\n${output}\nnot\n${expected}")
endif()
message(STATUS "doc-names.py fails on ${DOC} as expected:\n${output}")
