# Runs host_settings.sh (flags, Java properties and settings, bad and at their
# edges) and compares its output with host_settings.expected.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
e2e_run_driver(host_settings "${SOURCE}")
