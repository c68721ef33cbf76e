# velkflame-render's PNG compression: time and size per zlib level and strategy.
add_executable(png_bench ${CMAKE_CURRENT_SOURCE_DIR}/png_bench.cpp)
target_link_libraries(png_bench PRIVATE velkflame_render_core)

# velkflame-render's render and PNG times per image, and the run they give
# with 0 to 3 images handed to the writing thread.
add_executable(pipeline_bench ${CMAKE_CURRENT_SOURCE_DIR}/pipeline_bench.cpp)
target_link_libraries(pipeline_bench PRIVATE velkflame_render_core)
