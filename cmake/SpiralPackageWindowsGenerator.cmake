# CPack runs this for each generator: the installer puts the files straight
# into the folder the user picks; only the zip has a folder of its own.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
