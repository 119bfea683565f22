# Plays heartbeat_relaunch.play on two launches of one save (the second 30 s
# after the first) and compares both outputs with heartbeat_relaunch.expected.
# Handles start afresh in every process, so the save's "29" holds the same
# handle after both launches: the relaunch's heartbeat has the handle that
# the first launch left in the save.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/save")
set(_out "")
foreach(_launch "first launch;1767225600" "relaunch;1767225630")
  list(GET _launch 0 _name)
  list(GET _launch 1 _clock)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${GAME}" --headless --resources "${RESOURCES}"
            --save-dir "${WORK}/save" --script "${SOURCE}/heartbeat_relaunch.play" --clock ${_clock} --seed 7
    OUTPUT_VARIABLE _run ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT "${_rc}" STREQUAL "0")
    message(FATAL_ERROR "${_name}: exit code ${_rc}\nstderr:\n${_err}\nstdout:\n${_run}")
  endif()
  string(APPEND _out "== ${_name}\n${_run}")
endforeach()
# Sound paths are full paths: the same text wherever the checkout is.
string(REPLACE "${RESOURCES}/" "Resources/" _out "${_out}")
e2e_expect_output("${_out}" "${SOURCE}/heartbeat_relaunch.expected" "${WORK}")
