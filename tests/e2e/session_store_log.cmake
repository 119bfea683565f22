# Runs store_log.sh (an hour of production, the background, then quit, with
# the store's write-ahead log measured after each) and compares its output
# with store_log.expected.
include("${CMAKE_CURRENT_LIST_DIR}/e2e_checks.cmake")
e2e_run_driver(store_log)
