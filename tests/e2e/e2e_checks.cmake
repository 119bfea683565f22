# Checks shared by the end-to-end runners (include()d by them).

# Fails unless OUT (the host's stdout) equals the file EXPECTED; the run's
# output is kept in WORK/actual.txt and the failure shows the diff.
function(e2e_expect_output out expected work)
  file(WRITE "${work}/actual.txt" "${out}")
  file(READ "${expected}" _expected)
  if(NOT "${out}" STREQUAL "${_expected}")
    get_filename_component(_name "${expected}" NAME)
    execute_process(COMMAND diff -u "${expected}" "${work}/actual.txt" OUTPUT_VARIABLE _diff)
    message(FATAL_ERROR "output differs from ${_name}:\n${_diff}")
  endif()
endfunction()

# Runs the shell driver SOURCE/NAME.sh with the host, the resources, WORK and
# any further arguments, and compares its output with SOURCE/NAME.expected.
function(e2e_run_driver name)
  find_program(SH sh REQUIRED)
  execute_process(
    COMMAND "${SH}" "${SOURCE}/${name}.sh" "${GAME}" "${RESOURCES}" "${WORK}" ${ARGN}
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT "${_rc}" STREQUAL "0")
    message(FATAL_ERROR "exit code ${_rc}\nstderr:\n${_err}\nstdout:\n${_out}")
  endif()
  e2e_expect_output("${_out}" "${SOURCE}/${name}.expected" "${WORK}")
endfunction()

# Fails unless FILE is a 640x1136 PNG of at least MIN_BYTES (a single-colour
# or black frame compresses to far less than a drawn one).
function(e2e_expect_frame file label min_bytes)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${label} was not written")
  endif()
  # PNG header: width and height are the big-endian words at bytes 16 and 20.
  file(READ "${file}" _ihdr OFFSET 16 LIMIT 8 HEX)
  if(NOT "${_ihdr}" STREQUAL "0000028000000470")
    message(FATAL_ERROR "${label} is not 640x1136 (IHDR size ${_ihdr})")
  endif()
  file(SIZE "${file}" _bytes)
  if(_bytes LESS ${min_bytes})
    message(FATAL_ERROR "${label} looks empty (${_bytes} bytes)")
  endif()
endfunction()
