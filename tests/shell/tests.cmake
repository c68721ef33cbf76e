# The screen saver's logic on a fake platform, the queue the platform layers
# share, the SDL layer's event translation and icon decoding, and the program
# end to end on Xvfb.
add_executable(shell_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/fake_platform.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/mainwindow_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/imagecycle_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/startup_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/queued_platform_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/sdl_events_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/icon_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/back_buffer_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/visual_pixels_test.cpp
)
target_link_libraries(shell_tests PRIVATE velkflame_sdl GTest::gtest_main)
gtest_discover_tests(shell_tests)

# The saver's command line, and the weighing of its smooth mode's memory.
add_executable(saver_options_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/saver_options_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/smooth_memory_test.cpp
)
target_link_libraries(saver_options_tests PRIVATE velkflame_smooth_shell velkflame_posix GTest::gtest_main)
gtest_discover_tests(saver_options_tests)

# End to end: the real program on Xvfb, one server per case.
add_executable(shell_print_palette ${CMAKE_CURRENT_SOURCE_DIR}/shell/print_palette.cpp)
target_link_libraries(shell_print_palette PRIVATE velkflame_engine)
find_package(SDL2 REQUIRED)
add_executable(shell_message_box_probe ${CMAKE_CURRENT_SOURCE_DIR}/shell/message_box_probe.cpp)
target_link_libraries(shell_message_box_probe PRIVATE SDL2::SDL2)

find_package(X11 REQUIRED)
add_executable(shell_x_fixture ${CMAKE_CURRENT_SOURCE_DIR}/shell/x_fixture.cpp)
target_link_libraries(shell_x_fixture PRIVATE X11::X11 X11::Xrandr)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(case runs key click sigterm signals offset depth16 depth8 box_signal nodisplay
             hosted hosted_signals hosted_depth16 hosted_bad_id hosted_resize hosted_gone
             stopped_server depths alpha foreign_segment hold_repaint hold_input hold_length)
  add_test(NAME shell_e2e_${case}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/shell/e2e.py ${case}
                   $<TARGET_FILE:velkflame> $<TARGET_FILE:shell_print_palette>
                   $<TARGET_FILE:shell_message_box_probe> $<TARGET_FILE:shell_x_fixture>)
  set_tests_properties(shell_e2e_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

# Smooth mode end to end; the held images against velkflame-render --quality.
foreach(case standalone held_bytes held_bytes_narrow hosted_signals options texts memory)
  add_test(NAME shell_smooth_e2e_${case}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/shell/smooth_e2e.py ${case}
                   $<TARGET_FILE:velkflame> $<TARGET_FILE:velkflame-render>
                   $<TARGET_FILE:shell_print_palette> $<TARGET_FILE:shell_x_fixture>)
  set_tests_properties(shell_smooth_e2e_${case} PROPERTIES LABELS e2e TIMEOUT 180)
endforeach()
