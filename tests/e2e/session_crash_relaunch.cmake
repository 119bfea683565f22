# Runs crash_relaunch.sh (several launches of the host on one save, one of them
# killed) and compares its output with crash_relaunch.expected.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
e2e_run_driver(crash_relaunch "${SOURCE}")
