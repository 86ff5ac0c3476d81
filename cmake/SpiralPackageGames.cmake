# Run by CPack on the files it is about to package (CPACK_PRE_BUILD_SCRIPTS).
#
# A package of the games section keeps its programs in /usr/games (Debian
# policy 11.11), where an install into a prefix has them in bin/.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/bin/spiral" "${root}/games/spiral")
file(GLOB left "${root}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${root}/bin")
endif()

# CPack has stripped the debugging symbols; the compiler's notes go as well,
# as Debian's own packages drop them.
execute_process(
  COMMAND "${CPACK_SPIRAL_STRIP}" --remove-section=.comment --remove-section=.note
          "${root}/games/spiral"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${CPACK_SPIRAL_STRIP} failed on games/spiral")
endif()
