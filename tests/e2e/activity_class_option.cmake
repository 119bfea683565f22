# The build option GAME_HOST_ACTIVITY_CLASS: a value that names no class
# stops the configuration with a message (before anything is looked for).
set(failed 0)
foreach(_value "" "jp.purumabecchi.game.AppActivity" "jp/purumabecchi/" "/AppActivity" "jp/ゲーム/AppActivity"
               "jp/purumabecchi game/AppActivity")
  file(REMOVE_RECURSE "${WORK}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${ROOT}" -B "${WORK}" -G "${GENERATOR}" "-DGAME_HOST_ACTIVITY_CLASS=${_value}"
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
  string(FIND "${_err}" "GAME_HOST_ACTIVITY_CLASS wants a JNI class path" _at)
  if(_rc EQUAL 0 OR _at EQUAL -1)
    message(SEND_ERROR "\"${_value}\": exit ${_rc}, no message:\n${_err}")
    set(failed 1)
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failed)
  message(FATAL_ERROR "a bad activity class was let through")
endif()
