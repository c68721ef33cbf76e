# velkflame-render: option parsing in-process, and the built program end to end.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

add_executable(render_options_tests ${CMAKE_CURRENT_SOURCE_DIR}/tools/options_test.cpp)
target_link_libraries(render_options_tests PRIVATE velkflame_render_core GTest::gtest_main)
gtest_discover_tests(render_options_tests)

# Its output files and out-of-memory message, in-process.
add_executable(render_core_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/output_file_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/out_of_memory_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/run.cpp
)
target_link_libraries(render_core_tests PRIVATE velkflame_render_core GTest::gtest_main)
target_compile_definitions(render_core_tests PRIVATE VELKFLAME_RENDER="$<TARGET_FILE:velkflame-render>") # run.cpp's
gtest_discover_tests(render_core_tests)

# Runs the built program; renders the same sequence in-process to compare.
add_executable(render_program_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/program_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/targets_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/faults_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/pngread.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/run.cpp
)
target_link_libraries(render_program_tests PRIVATE velkflame_engine PNG::PNG GTest::gtest_main)
target_compile_definitions(render_program_tests PRIVATE VELKFLAME_RENDER="$<TARGET_FILE:velkflame-render>")
add_dependencies(render_program_tests velkflame-render)
gtest_discover_tests(render_program_tests)

# Logs velkflame-render's syncs when preloaded, to count them.
add_library(render_sync_log MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tools/sync_log.cpp)
target_link_libraries(render_sync_log PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(render_program_tests PRIVATE SYNC_LOG_LIBRARY="$<TARGET_FILE:render_sync_log>")
add_dependencies(render_program_tests render_sync_log)

# Makes velkflame-render's unnamed files fail when preloaded, as on file
# systems that cannot make them.
add_library(render_no_tmpfile MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tools/no_tmpfile.cpp)
target_link_libraries(render_no_tmpfile PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(render_program_tests PRIVATE NO_TMPFILE_LIBRARY="$<TARGET_FILE:render_no_tmpfile>")
add_dependencies(render_program_tests render_no_tmpfile)

# Stalls velkflame-render's writing thread when preloaded, so that images
# wait in its queue.
add_library(render_stalled_writer MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tools/stalled_writer.cpp)
target_link_libraries(render_stalled_writer PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(render_program_tests PRIVATE STALLED_WRITER_LIBRARY="$<TARGET_FILE:render_stalled_writer>")
add_dependencies(render_program_tests render_stalled_writer)

# The --quality render: in-process (tone map, options, sequence, PNG runs) and the built
# program end to end.
add_executable(quality_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/quality_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/quality_program_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/png_parts_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/pngread.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/run.cpp
)
target_link_libraries(quality_tests PRIVATE velkflame_render_core PNG::PNG ZLIB::ZLIB GTest::gtest_main)
target_compile_definitions(quality_tests PRIVATE VELKFLAME_RENDER="$<TARGET_FILE:velkflame-render>")
add_dependencies(quality_tests velkflame-render)
gtest_discover_tests(quality_tests)

# The memory figures the documents state, against the programs' computation.
add_executable(memory_figures_tests ${CMAKE_CURRENT_SOURCE_DIR}/tools/memory_figures_test.cpp)
target_link_libraries(memory_figures_tests PRIVATE velkflame_render_core velkflame_smooth_shell GTest::gtest_main)
target_compile_definitions(memory_figures_tests PRIVATE VELK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(memory_figures_tests)

# The README's gallery made again by the commands it shows beside each image.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME render_gallery_from_the_readme
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/gallery_test.py
                 ${PROJECT_SOURCE_DIR}/README.md $<TARGET_FILE:velkflame-render>)
set_tests_properties(render_gallery_from_the_readme PROPERTIES LABELS e2e TIMEOUT 600)
