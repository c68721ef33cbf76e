# `cpack -G ZIP` in a mingw build tree: velkflame-<version>-windows.zip with the
# screen saver in 64-bit/ or 32-bit/ and the install note. One zip holding both
# builds' programs: run cpack in one build with both builds listed, as
#   cpack --config build-win64/CPackConfig.cmake -B build-win64/package \
#     -D "CPACK_INSTALL_CMAKE_PROJECTS=$PWD/build-win64;VelkFlame;ALL;/;$PWD/build-win32;VelkFlame;ALL;/"
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(velk_scr_dir 64-bit)
else()
  set(velk_scr_dir 32-bit)
endif()
install(TARGETS velkflame_scr RUNTIME DESTINATION ${velk_scr_dir})
install(FILES ${PROJECT_SOURCE_DIR}/res/windows-install.txt DESTINATION . RENAME INSTALL.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME velkflame)
set(CPACK_PACKAGE_FILE_NAME velkflame-${PROJECT_VERSION}-windows)
set(CPACK_STRIP_FILES ON)
include(CPack)
