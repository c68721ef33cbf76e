# velkflame-render's PNG compression: time and size per zlib level and strategy.
add_executable(png_bench ${CMAKE_CURRENT_SOURCE_DIR}/png_bench.cpp)
target_link_libraries(png_bench PRIVATE velkflame_render_core)
