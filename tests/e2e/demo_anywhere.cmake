# The demo that the host plays when no window opens, started from a directory
# other than the checkout: it plays through as from the checkout (the output
# of demo.expected, each screenshot named by its full path under the
# checkout's build/demo/), leaves nothing in the working directory and
# removes its scratch save ($TMPDIR/purumabecchi-demo-*) at the end.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/elsewhere" "${WORK}/tmp")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY "TMPDIR=${WORK}/tmp" TZ=UTC
          "${GAME}" --resources "${RESOURCES}" --clock 1767225600 --seed 7
  WORKING_DIRECTORY "${WORK}/elsewhere"
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
if(NOT "${_rc}" STREQUAL "0")
  message(FATAL_ERROR "exit code ${_rc}\nstderr:\n${_err}\nstdout:\n${_out}")
endif()
string(FIND "${_err}" "game: the demo's screenshots are written under ${ROOT}\n" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "the host does not say where the pictures go:\n${_err}")
endif()
string(REGEX MATCHALL "screenshot: [^\n]+" _named "${_out}")
if(NOT _named)
  message(FATAL_ERROR "the demo names no screenshot")
endif()
foreach(_line IN LISTS _named)
  string(REPLACE "screenshot: " "" _shot "${_line}")
  string(FIND "${_shot}" "${ROOT}/build/demo/" _at)
  if(NOT _at EQUAL 0 OR NOT EXISTS "${_shot}")
    message(FATAL_ERROR "${_shot} is not a picture in ${ROOT}/build/demo/")
  endif()
endforeach()
string(REPLACE "screenshot: ${ROOT}/" "screenshot: " _relative "${_out}")
e2e_expect_output("${_relative}" "${EXPECTED}" "${WORK}")
foreach(_dir elsewhere tmp)
  file(GLOB _left "${WORK}/${_dir}/*")
  if(_left)
    message(FATAL_ERROR "the demo left ${_left} behind")
  endif()
endforeach()
