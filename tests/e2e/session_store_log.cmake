# Runs store_log.sh (an hour of production, the background, then quit, with
# the store's write-ahead log measured after each) and compares its output
# with store_log.expected.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
find_program(SH sh REQUIRED)
execute_process(
  COMMAND "${SH}" "${SOURCE}/store_log.sh" "${GAME}" "${RESOURCES}" "${WORK}"
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT "${_rc}" STREQUAL "0")
  message(FATAL_ERROR "exit code ${_rc}\nstderr:\n${_err}\nstdout:\n${_out}")
endif()
e2e_expect_output("${_out}" "${SOURCE}/store_log.expected" "${WORK}")
