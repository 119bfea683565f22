# Runs crash_relaunch.sh (several launches of the host on one save, one of them
# killed) and compares its output with crash_relaunch.expected.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
find_program(SH sh REQUIRED)
execute_process(
  COMMAND "${SH}" "${SOURCE}/crash_relaunch.sh" "${GAME}" "${RESOURCES}" "${WORK}" "${SOURCE}"
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT "${_rc}" STREQUAL "0")
  message(FATAL_ERROR "exit code ${_rc}\nstderr:\n${_err}\nstdout:\n${_out}")
endif()
e2e_expect_output("${_out}" "${SOURCE}/crash_relaunch.expected" "${WORK}")
