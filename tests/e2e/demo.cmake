# Runs the headless demo (scripts/demo.script) the way scripts/play does:
# from a directory that holds build/demo/, on a fresh save. Its output must
# match demo.expected, and every screenshot that the output names must be a
# 640x1136 PNG with something drawn on it. After a run the output is in
# WORK/actual.txt (build/tests/e2e/demo/actual.txt), the pictures beside it.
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
file(READ "${EXPECTED}" _expected)
if(NOT "${_out}" STREQUAL "${_expected}")
  execute_process(COMMAND diff -u "${EXPECTED}" "${WORK}/actual.txt" OUTPUT_VARIABLE _diff)
  message(FATAL_ERROR "output differs from demo.expected:\n${_diff}")
endif()
string(REGEX MATCHALL "screenshot: [^\n]+" _named "${_out}")
if(NOT _named)
  message(FATAL_ERROR "the demo names no screenshot")
endif()
foreach(_line IN LISTS _named)
  string(REPLACE "screenshot: " "" _shot "${_line}")
  if(NOT _shot MATCHES "^build/demo/")
    message(FATAL_ERROR "${_shot} is not in build/demo/")
  endif()
  set(_file "${WORK}/${_shot}")
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "${_shot} was named but not written")
  endif()
  # PNG header: width and height are the big-endian words at bytes 16 and 20.
  file(READ "${_file}" _ihdr OFFSET 16 LIMIT 8 HEX)
  if(NOT "${_ihdr}" STREQUAL "0000028000000470")
    message(FATAL_ERROR "${_shot} is not 640x1136 (IHDR size ${_ihdr})")
  endif()
  # A single-colour frame compresses to a few hundred bytes; the loading
  # scene, the sparest milestone, does not.
  file(SIZE "${_file}" _bytes)
  if(_bytes LESS 3000)
    message(FATAL_ERROR "${_shot} looks empty (${_bytes} bytes)")
  endif()
endforeach()
