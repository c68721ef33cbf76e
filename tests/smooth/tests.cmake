# The accumulating renderer's own pieces: its math, its walkers against the
# engine's variation rules, its determinism across threads and instruction sets.
add_executable(smooth_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/lane_math_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/walk_step_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/determinism_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/thread_memory_test.cpp
)
target_include_directories(smooth_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(smooth_tests PRIVATE -Wno-psabi)
target_link_libraries(smooth_tests PRIVATE velkflame_smooth GTest::gtest_main)
gtest_discover_tests(smooth_tests)
