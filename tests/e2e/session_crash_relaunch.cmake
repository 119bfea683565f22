# Runs crash_relaunch.sh (several launches of the host on one save, one of them
# killed) and compares its output with crash_relaunch.expected.
find_program(SH sh REQUIRED)
execute_process(
  COMMAND "${SH}" "${SOURCE}/crash_relaunch.sh" "${GAME}" "${RESOURCES}" "${WORK}" "${SOURCE}"
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT "${_rc}" STREQUAL "0")
  message(FATAL_ERROR "exit code ${_rc}\nstderr:\n${_err}\nstdout:\n${_out}")
endif()
file(WRITE "${WORK}/actual.txt" "${_out}")
file(READ "${SOURCE}/crash_relaunch.expected" _expected)
if(NOT "${_out}" STREQUAL "${_expected}")
  execute_process(COMMAND diff -u "${SOURCE}/crash_relaunch.expected" "${WORK}/actual.txt" OUTPUT_VARIABLE _diff)
  message(FATAL_ERROR "output differs from crash_relaunch.expected:\n${_diff}")
endif()
