# Passes when troubleshooting.py fails on the map of DOC and the tables of
# the tests in TESTS with the whole output of EXPECTED: the check finds a
# row without a message, a message that no row finds, a client that no test
# walks and a test that is missing.
# usage: cmake -DPYTHON=... -DDOC=... -DTESTS=... -DEXPECTED=... -P troubleshooting-fixture.cmake

cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/troubleshooting.py ${DOC} ${TESTS}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 1 OR errors)
  message(FATAL_ERROR "troubleshooting.py on ${DOC} ended with ${result}, not 1:\n${output}${errors}")
endif()
file(READ "${EXPECTED}" expected)
string(REPLACE "TESTS" "${TESTS}" expected "${expected}")
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "troubleshooting.py on ${DOC} says\n${output}\nnot\n${expected}")
endif()
message(STATUS "troubleshooting.py fails on ${DOC} as expected:\n${output}")
