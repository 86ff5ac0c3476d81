# The web page build: emscripten without threads or downloaded ports.
#
# The program keeps its endless loop and yields to the page through
# ASYNCIFY; the end of the program unwinds as a C++ exception, so every
# object is built with exception support.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(SPIRAL_WITH_SDL OFF CACHE BOOL "" FORCE)
set(SPIRAL_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(SPIRAL_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# spiral_web_page(TARGET): links TARGET as the page's module, TARGET.js and
# TARGET.wasm, which web/page.js instantiates with createSpiral().
function(spiral_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE=1
    -sEXPORT_NAME=createSpiral
    -sENVIRONMENT=web
    -sEXIT_RUNTIME=0)
endfunction()
