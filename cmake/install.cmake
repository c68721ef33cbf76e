# What `cmake --install` puts under the prefix on Linux: the two programs, the
# saver again where screen-saver hosts look for it, its settings description,
# the manual pages, a desktop entry, the icons and the package's documents.
include(GNUInstallDirs)

set(velk_res ${PROJECT_SOURCE_DIR}/res)
set(velk_gz_dir ${PROJECT_BINARY_DIR}/gz)

install(TARGETS velkflame velkflame-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# xscreensaver runs its savers from libexec/xscreensaver: a relative link there
# to the program in bin, made in the build tree and installed as a link.
set(velk_hack_dir ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
file(RELATIVE_PATH velk_hack_target ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver
     ${CMAKE_INSTALL_FULL_BINDIR}/velkflame)
file(CREATE_LINK ${velk_hack_target} ${PROJECT_BINARY_DIR}/velkflame-hack SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/velkflame-hack DESTINATION ${velk_hack_dir} RENAME velkflame)
install(FILES ${velk_res}/velkflame.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

# velk_gzip(SOURCE NAME): NAME.gz in the build tree, compressed without a time
# stamp so that equal sources give equal files.
function(velk_gzip source name)
  set(out ${velk_gz_dir}/${name}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${velk_gz_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${velk_gz_dir}/${name}
    COMMAND gzip -9 -n -f ${velk_gz_dir}/${name}
    DEPENDS ${source}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY velk_gz_outputs ${out})
endfunction()

velk_gzip(${velk_res}/velkflame.6 velkflame.6)
velk_gzip(${velk_res}/velkflame-render.1 velkflame-render.1)
velk_gzip(${velk_res}/debian/changelog changelog)
get_property(velk_gz_outputs GLOBAL PROPERTY velk_gz_outputs)
add_custom_target(velkflame_gz ALL DEPENDS ${velk_gz_outputs})

install(FILES ${velk_gz_dir}/velkflame.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${velk_gz_dir}/velkflame-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${velk_res}/velkflame.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${velk_res}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${velk_res}/debian/copyright ${velk_gz_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velkflame)
