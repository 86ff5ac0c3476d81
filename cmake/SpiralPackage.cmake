# The Debian package: what the install rules install, under /usr.
#
#   cpack --config build/CPackConfig.cmake -B build/package
#
# makes build/package/spiral_<version>_<arch>.deb. Its dependencies come
# from dpkg-shlibdeps (Debian package dpkg-dev), which reads the libraries
# the program links.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "spiral")
set(CPACK_PACKAGE_VENDOR "${SPIRAL_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "${SPIRAL_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${SPIRAL_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "winding three-dimensional spiral of dots")
set(CPACK_PACKAGE_DESCRIPTION
    "A small graphics demonstration for a 640 x 480, 16-colour screen. It asks\n"
    "how many points to show (at most 400), then animates them as a winding\n"
    "three-dimensional spiral of dots: each point circles a vertical axis while\n"
    "its radius and height change, nearer dots are bigger and brighter, and two\n"
    "colour ramps take turns. The corner shows the frames and points drawn per\n"
    "second. F10 ends it.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/;/build/;/build-")

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPIRAL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL is loaded only when a window is asked for, so the libraries the
# program links do not name it.
if(SPIRAL_WITH_SDL)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.12)")
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")

# The program moves from bin/ to games/ and loses the compiler's notes.
set(CPACK_SPIRAL_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/SpiralPackageGames.cmake")
include(CPack)
