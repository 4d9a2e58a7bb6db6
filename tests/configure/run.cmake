# Configures SOURCE into BINARY with ARGUMENTS and passes when configure fails
# with an error output that matches the regular expression in EXPECTED.
# usage: cmake -DSOURCE=... -DBINARY=... -DEXPECTED=... -DARGUMENTS=<a;b;...> -P run.cmake

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${BINARY}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BINARY}" ${ARGUMENTS}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE stderr)
if(result EQUAL 0)
  message(FATAL_ERROR "configure passed with ${ARGUMENTS}; it must fail")
endif()
file(READ "${EXPECTED}" expected)
string(STRIP "${expected}" expected)
# CMake wraps its messages: the wrapping is not what is tested.
string(REGEX REPLACE "[ \t\r\n]+" " " folded "${stderr}")
if(NOT folded MATCHES "${expected}")
  message(FATAL_ERROR "configure failed, but its error output\n${stderr}\ndoes not match\n${expected}")
endif()
message(STATUS "configure failed as expected: ${expected}")
