cmake_minimum_required(VERSION 3.16)
# The repository's own shape, as docs/ARCHITECTURE.md describes it:
# - every engine header sits in include/engine/<module>/ beside
#   src/<module>/, and every engine source has a header of its name (but the
#   few that are a module's private parts);
# - no tracked text file points outside the checkout (../shared and the like).
# ROOT: the checkout.
set(_private "src/jni/jni_vm.cpp;src/jni/jni_text.cpp;src/jni/jni_call.cpp;src/render/draw_nodes.cpp;src/empty.cpp")
set(_faults "")

file(GLOB _flat RELATIVE "${ROOT}/engine/include/engine" "${ROOT}/engine/include/engine/*.h")
foreach(_h ${_flat})
  list(APPEND _faults "engine/include/engine/${_h}: a header outside any module folder")
endforeach()
file(GLOB_RECURSE _headers RELATIVE "${ROOT}/engine/include/engine" "${ROOT}/engine/include/engine/*/*.h")
foreach(_h ${_headers})
  get_filename_component(_module "${_h}" DIRECTORY)
  if(NOT IS_DIRECTORY "${ROOT}/engine/src/${_module}")
    list(APPEND _faults "engine/include/engine/${_h}: no engine/src/${_module}/ beside it")
  endif()
endforeach()
file(GLOB_RECURSE _sources RELATIVE "${ROOT}/engine" "${ROOT}/engine/src/*.cpp")
foreach(_c ${_sources})
  if(_c IN_LIST _private)
    continue()
  endif()
  string(REGEX REPLACE "^src/(.*)\\.cpp$" "include/engine/\\1.h" _h "${_c}")
  if(NOT EXISTS "${ROOT}/engine/${_h}")
    list(APPEND _faults "engine/${_c}: no header engine/${_h}")
  endif()
endforeach()

find_program(_git git)
if(_git AND EXISTS "${ROOT}/.git")
  execute_process(COMMAND ${_git} -C "${ROOT}" grep -n -I -E "\\.\\./shared|/work/shared" -- . ":!tests/repo/layout.cmake"
                  OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  if(_rc EQUAL 0)
    string(REPLACE "\n" ";" _lines "${_out}")
    foreach(_l ${_lines})
      if(_l)
        list(APPEND _faults "${_l}: points outside the repository")
      endif()
    endforeach()
  endif()
endif()

if(_faults)
  string(REPLACE ";" "\n  " _text "${_faults}")
  message(FATAL_ERROR "repository layout:\n  ${_text}")
endif()
message(STATUS "repository layout: ok")
