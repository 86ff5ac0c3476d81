# Hot paths compiled once per x86-64 code level; the program picks the best
# level the CPU runs when it starts (platform/cpu/code_level.h). Elsewhere only
# the plain build exists.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND NOT EMSCRIPTEN)
  set(SPIRAL_CODE_LEVELS ON)
  add_compile_definitions(SPIRAL_CODE_LEVELS=1)
else()
  set(SPIRAL_CODE_LEVELS OFF)
endif()

# spiral_add_code_levels(TARGET SOURCE): compiles SOURCE into TARGET once per
# level, each copy with that level's -march and SPIRAL_CODE_LEVEL naming the
# level (kBaseline, kV2, kV3). The copies must not define shared inline
# functions: the linker keeps one copy of such a function for the whole
# program, which could be a higher level's. So SOURCE gives everything it
# defines but its entry points internal linkage, whatever the optimisation:
# its own code lives in an anonymous namespace, and the shared inline
# functions it runs (the event check, the circles, the rounding) are templates
# that it instantiates with a type of its own anonymous namespace, which makes
# those copies local to it too. Beyond those it calls only the processor's
# intrinsics, the compiler's builtins and out-of-line code of the baseline
# build, no other inline function of the project or the library. The test
# CodeLevelObjects checks the objects (at every build type: CI runs it in an
# unoptimised build too), which are listed in the target property
# SPIRAL_LEVEL_LIBRARIES for it.
function(spiral_add_code_levels target source)
  set(levels "kBaseline;")
  if(SPIRAL_CODE_LEVELS)
    list(APPEND levels "kV2;-march=x86-64-v2" "kV3;-march=x86-64-v3")
  endif()
  list(LENGTH levels n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET levels ${i} level)
    list(GET levels ${j} march)
    set(lib ${target}_${level})
    add_library(${lib} OBJECT ${source})
    target_include_directories(${lib} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${lib} PRIVATE SPIRAL_CODE_LEVEL=${level})
    spiral_target(${lib})
    if(march)
      target_compile_options(${lib} PRIVATE ${march})
    endif()
    # The copies see the same headers as the target.
    target_link_libraries(${lib} PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
    set_property(TARGET ${target} APPEND PROPERTY SPIRAL_LEVEL_LIBRARIES ${lib})
  endforeach()
endfunction()
