# The Windows download: a zip of the program, the README and the licences,
# and an installer made with NSIS (Debian's makensis), whose Start-menu
# entry starts the program capped at 30 frames a second, as the Linux
# desktop entry does, with a second entry that runs it uncapped.
#
#   cpack --config build-win/cmake/CPackConfig.cmake -B build-win/package
#
# makes spiral-<version>-win64.zip and spiral-<version>-win64.exe
# (scripts/windows.sh build does).

# The README, as a text file a Windows user can open.
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION . RENAME README.txt)
# The licences: the program's own and its font's (copyright), and those of
# the libraries linked into it: libpng, giflib, zlib, and MinGW-w64's and
# GCC's runtime libraries.
install(FILES "${SPIRAL_COPYRIGHT_FILE}" DESTINATION licences RENAME spiral.txt)
install(FILES "${PROJECT_SOURCE_DIR}/tools/FONT-LICENSE.md" DESTINATION licences
        RENAME terminus-font.txt)
install(FILES "${SPIRAL_WINDOWS_SOURCES}/libpng1.6/LICENSE" DESTINATION licences
        RENAME libpng.txt)
install(FILES "${SPIRAL_WINDOWS_SOURCES}/giflib/COPYING" DESTINATION licences RENAME giflib.txt)
install(FILES /usr/share/doc/libz-mingw-w64-dev/copyright DESTINATION licences RENAME zlib.txt)
install(FILES /usr/share/doc/mingw-w64-x86-64-dev/copyright DESTINATION licences
        RENAME mingw-w64-runtime.txt)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION licences
        RENAME gcc-runtime.txt)

set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGE_NAME "spiral")
set(CPACK_PACKAGE_VENDOR "${SPIRAL_DEVELOPER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${SPIRAL_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "winding three-dimensional spiral of dots")
set(CPACK_PACKAGE_FILE_NAME "spiral-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Spiral")
set(CPACK_STRIP_FILES ON)
# The zip unpacks into one folder of its name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/SpiralPackageWindowsGenerator.cmake")

# The installer: into Program Files (64-bit), with the licence page, an
# entry in the list of installed programs, and Start-menu entries.
set(CPACK_RESOURCE_FILE_LICENSE "${SPIRAL_COPYRIGHT_FILE}")
set(CPACK_NSIS_DISPLAY_NAME "Spiral")
set(CPACK_NSIS_PACKAGE_NAME "Spiral ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer, as the program is (NSIS's amd64 stubs), which also
# runs where Windows has no 32-bit layer.
set(CPACK_NSIS_DEFINES "  Target amd64-unicode")
set(CPACK_NSIS_INSTALLED_ICON_NAME "spiral.exe")
set(CPACK_NSIS_URL_INFO_ABOUT "${SPIRAL_HOMEPAGE}")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# CPack writes these into its configuration, which reads each backslash
# pair back as one; NSIS's strings in single quotes need no escaping there.
set(CPACK_NSIS_CREATE_ICONS_EXTRA [[
  CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\Spiral.lnk' '$INSTDIR\\spiral.exe' '--fps 30'
  CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\Spiral, as fast as it goes (flashes).lnk' '$INSTDIR\\spiral.exe'
  CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\Read me.lnk' '$INSTDIR\\README.txt'
]])
set(CPACK_NSIS_DELETE_ICONS_EXTRA [[
  Delete '$SMPROGRAMS\\$MUI_TEMP\\Spiral.lnk'
  Delete '$SMPROGRAMS\\$MUI_TEMP\\Spiral, as fast as it goes (flashes).lnk'
  Delete '$SMPROGRAMS\\$MUI_TEMP\\Read me.lnk'
]])
include(CPack)
