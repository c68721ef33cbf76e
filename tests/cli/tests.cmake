# The command lines' common parts: numbers, window ids, printable values and
# the error lines.
add_executable(cli_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/numbers_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/printable_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/window_id_test.cpp
)
target_link_libraries(cli_tests PRIVATE velkflame_cli GTest::gtest_main)
gtest_discover_tests(cli_tests)
