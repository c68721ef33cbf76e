# The accumulating renderer's own pieces: its math, its walkers against the
# engine's variation rules, its determinism across threads and instruction sets.
add_executable(smooth_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/lane_math_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/walk_step_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/determinism_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/camera_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/thread_memory_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/lane_builds.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/lane_build_sse2.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/lane_build_avx2.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smooth/lane_build_avx512.cpp
)
# The lane checks of each instruction set are built as its walkers are, and
# run where the processor has it.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/smooth/lane_build_avx2.cpp PROPERTIES
                            COMPILE_OPTIONS "${VELK_AVX2_OPTIONS}")
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/smooth/lane_build_avx512.cpp PROPERTIES
                            COMPILE_OPTIONS "${VELK_AVX512_OPTIONS}")
target_include_directories(smooth_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(smooth_tests PRIVATE -Wno-psabi)
target_link_libraries(smooth_tests PRIVATE velkflame_smooth GTest::gtest_main)
gtest_discover_tests(smooth_tests)

# The toning's tables are the output of their script, kept in the tree: the two must agree.
add_test(NAME smooth_tone_tables_from_their_script
         COMMAND sh -c "python3 scripts/tone_tables.py | cmp - src/smooth/tone_tables.h"
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
