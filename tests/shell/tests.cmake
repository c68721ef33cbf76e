# The screen saver's logic on a fake platform, the SDL layer's event
# translation and icon decoding, and the program end to end on Xvfb.
add_executable(shell_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/fake_platform.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/mainwindow_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/imagecycle_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/startup_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/sdl_events_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/icon_test.cpp
)
target_link_libraries(shell_tests PRIVATE velkflame_sdl GTest::gtest_main)
gtest_discover_tests(shell_tests)
