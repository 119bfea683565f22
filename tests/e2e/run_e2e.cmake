# Runs one host script in a fresh save directory and compares stdout with
# the .expected file beside it. Optional NAME.args holds extra host flags,
# NAME.rc the expected exit code (default 0) and NAME.stderr lines that must
# each appear somewhere in the standard error output.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
get_filename_component(_dir "${SCRIPT}" DIRECTORY)
get_filename_component(_name "${SCRIPT}" NAME_WE)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(_args "")
if(EXISTS "${_dir}/${_name}.args")
  file(READ "${_dir}/${_name}.args" _extra)
  string(STRIP "${_extra}" _extra)
  separate_arguments(_args UNIX_COMMAND "${_extra}")
endif()
# Raid dates are local time: the same zone everywhere.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${GAME}" --headless --script "${SCRIPT}" --resources "${RESOURCES}"
          --save-dir "${WORK}" ${_args}
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
file(WRITE "${WORK}/actual.txt" "${_out}")
set(_want_rc 0)
if(EXISTS "${_dir}/${_name}.rc")
  file(READ "${_dir}/${_name}.rc" _want_rc)
  string(STRIP "${_want_rc}" _want_rc)
endif()
if(NOT "${_rc}" STREQUAL "${_want_rc}")
  message(FATAL_ERROR "exit code ${_rc}, expected ${_want_rc}\nstderr:\n${_err}\nstdout:\n${_out}")
endif()
e2e_expect_output("${_out}" "${_dir}/${_name}.expected" "${WORK}")
if(EXISTS "${_dir}/${_name}.stderr")
  file(STRINGS "${_dir}/${_name}.stderr" _wanted)
  foreach(_line IN LISTS _wanted)
    string(FIND "${_err}" "${_line}" _at)
    if(_at EQUAL -1)
      message(FATAL_ERROR "stderr lacks \"${_line}\":\n${_err}")
    endif()
  endforeach()
endif()
