# Compile flags of the project's own targets.
#
# spiral_warnings(TARGET): the warnings every target of the project builds
# clean with; SPIRAL_WARNINGS_AS_ERRORS turns them into errors. CI sets it
# in the environment, which then decides over the cache, so that the
# README's own commands (and the builds the tests make) build with it.
# -Wconversion catches an implicit double-to-float store, which the exact
# arithmetic of the animation must never have; sign conversions in indexing
# are left out.
#
# spiral_fidelity(TARGET): the flags of code that computes the animation's
# numbers. Results are bit-exact: every statement rounds to single on store,
# and nothing may be fused or reassociated.
option(SPIRAL_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(DEFINED ENV{SPIRAL_WARNINGS_AS_ERRORS})
  set(SPIRAL_WARNINGS_AS_ERRORS "$ENV{SPIRAL_WARNINGS_AS_ERRORS}"
      CACHE BOOL "Treat compiler warnings as errors" FORCE)
endif()

function(spiral_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>
    # The screen combines tests with a bitwise and on purpose, to spare branches.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-bitwise-instead-of-logical>)
  if(SPIRAL_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(spiral_fidelity target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# Both, for a target of the project's own code.
function(spiral_target target)
  spiral_warnings(${target})
  spiral_fidelity(${target})
endfunction()
