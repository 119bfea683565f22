# Runs the headless demo (scripts/demo.script) the way scripts/play does:
# from a directory that holds build/demo/, on a fresh save. Its output must
# match demo.expected, and every screenshot that the output names must be a
# 640x1136 PNG with something drawn on it, none a flat colour (a white-out
# caught before the scene it leads to). After a run the output is in
# WORK/actual.txt (build/tests/e2e/demo/actual.txt), the pictures beside it.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/build/demo/save")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${GAME}" --headless --script "${SCRIPT}" --resources "${RESOURCES}"
          --save-dir build/demo/save --clock 1767225600 --seed 7
  WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
file(WRITE "${WORK}/actual.txt" "${_out}")
if(NOT "${_rc}" STREQUAL "0")
  message(FATAL_ERROR "exit code ${_rc}\nstderr:\n${_err}\nstdout:\n${_out}")
endif()
e2e_expect_output("${_out}" "${EXPECTED}" "${WORK}")
string(REGEX MATCHALL "screenshot: [^\n]+" _named "${_out}")
if(NOT _named)
  message(FATAL_ERROR "the demo names no screenshot")
endif()
set(_shots "")
foreach(_line IN LISTS _named)
  string(REPLACE "screenshot: " "" _shot "${_line}")
  if(NOT _shot MATCHES "^build/demo/")
    message(FATAL_ERROR "${_shot} is not in build/demo/")
  endif()
  # Something is drawn: a blank frame is far smaller than the loading scene,
  # the sparest milestone.
  e2e_expect_frame("${WORK}/${_shot}" "${_shot} (named in the output)" 3000)
  list(APPEND _shots "${_shot}")
endforeach()
# A frame of one colour can pass that size: its colours are counted.
# Debian's python3, which has python3-pil.
find_program(_python NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT _python)
  message(FATAL_ERROR "/usr/bin/python3 (with python3-pil) is needed to look at the pictures")
endif()
execute_process(
  COMMAND "${_python}" "${CMAKE_CURRENT_LIST_DIR}/frame_colours.py" ${_shots}
  WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE _flat RESULT_VARIABLE _flat_rc)
if(NOT "${_flat_rc}" STREQUAL "0")
  message(FATAL_ERROR "a demo picture is a flat colour:\n${_flat}")
endif()
