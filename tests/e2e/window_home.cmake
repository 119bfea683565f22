# Runs the game in a window under Xvfb (xvfb-run), plays into the home screen
# and takes a screenshot: the window opens, the scene is the home screen, and
# the PNG has the frame's size.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message("window test skipped: xvfb-run not found (scripts/setup installs xvfb and xauth)")
  return()
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(_shot "${WORK}/home.png")
file(WRITE "${WORK}/window.script"
  "set bool show_prologue true\nwait 5\nscene\nscreenshot ${_shot}\n")
# SDL's X11 video start-up leaves allocations of libdbus behind at exit; the
# same game code runs leak-checked headless in the other tests.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "ASAN_OPTIONS=detect_leaks=0"
          "${XVFB_RUN}" -a -s "-screen 0 1280x1024x24"
          "${GAME}" --script "${WORK}/window.script" --resources "${RESOURCES}" --save-dir "${WORK}/save"
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 90)
if(NOT "${_rc}" STREQUAL "0")
  message(FATAL_ERROR "exit code ${_rc}\nstderr:\n${_err}\nstdout:\n${_out}")
endif()
string(FIND "${_err}" "game: window open" _open)
if(_open EQUAL -1)
  message(FATAL_ERROR "the window did not open:\n${_err}")
endif()
string(FIND "${_out}" "scene MainScene sceneId=1" _home)
if(_home EQUAL -1)
  message(FATAL_ERROR "not on the home screen:\n${_out}")
endif()
# A black or empty frame compresses to a few kilobytes; the home screen's
# pictures and texts do not.
e2e_expect_frame("${_shot}" "the screenshot" 15000)
