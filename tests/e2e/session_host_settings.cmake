# Runs host_settings.sh (flags, Java properties and settings, bad and at their
# edges) and compares its output with host_settings.expected.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
find_program(SH sh REQUIRED)
execute_process(
  COMMAND "${SH}" "${SOURCE}/host_settings.sh" "${GAME}" "${RESOURCES}" "${WORK}" "${SOURCE}"
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT "${_rc}" STREQUAL "0")
  message(FATAL_ERROR "exit code ${_rc}\nstderr:\n${_err}\nstdout:\n${_out}")
endif()
e2e_expect_output("${_out}" "${SOURCE}/host_settings.expected" "${WORK}")
