# The program's copies to the window and its start-up, on an X display: run
# through bench/shell_copy.sh, which starts Xvfb at 1920 × 1080 and 3840 × 2160.
add_executable(shell_copy ${CMAKE_CURRENT_SOURCE_DIR}/shell_copy.cpp)
target_link_libraries(shell_copy PRIVATE velkflame_sdl)
target_include_directories(shell_copy PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

find_package(X11 REQUIRED)
add_executable(shell_start ${CMAKE_CURRENT_SOURCE_DIR}/shell_start.cpp)
target_link_libraries(shell_start PRIVATE X11::X11 X11::Xext)
target_include_directories(shell_start PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

# The same figures for the hosted platform, in a window made as a host makes one.
add_executable(shell_host_copy ${CMAKE_CURRENT_SOURCE_DIR}/shell_host_copy.cpp)
target_link_libraries(shell_host_copy PRIVATE velkflame_x11)
target_include_directories(shell_host_copy PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

# Start-up inside the process, standalone and hosted.
add_executable(shell_first_copy ${CMAKE_CURRENT_SOURCE_DIR}/shell_first_copy.cpp)
target_link_libraries(shell_first_copy PRIVATE velkflame_sdl velkflame_x11)
target_include_directories(shell_first_copy PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
