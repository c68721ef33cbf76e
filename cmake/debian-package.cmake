# `cpack -G DEB` in the build tree (or the `package` target): velkflame_<version>_<arch>.deb
# holding what cmake/install.cmake installs, under /usr, its dependencies
# computed from the programs.
set(VELK_MAINTAINER "Velk Flame maintainers <maintainers@users.noreply.c-seed-d91c5024.example>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkflame)
set(CPACK_PACKAGE_VENDOR "the Velk Flame developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen fractal-flame screen saver")
set(CPACK_PACKAGE_DESCRIPTION
"Velk Flame draws an endless sequence of fractal flames. Each flame is a
chaos game over two to six transforms: one point hops from transform to
transform and every position it reaches becomes one pixel, coloured from one
of twelve palettes. The first image is a fixed preset; every later one is
random.

The saver runs on its own or inside xscreensaver or xsecurelock. The package
also holds velkflame-render, which writes the same images as PNG files
without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xsecurelock")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
