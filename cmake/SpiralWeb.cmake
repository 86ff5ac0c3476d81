# The web page build: emscripten without threads or downloaded ports.
#
# The program keeps its endless loop. The page runs it in a worker of its
# own, where it blocks as it would anywhere else; where the page cannot
# share memory with a worker (it is not cross-origin isolated), a second
# build runs in the page itself and yields to it through ASYNCIFY. The end
# of the program unwinds as a C++ exception, so every object is built with
# exception support.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Wasm's 128-bit vectors, which the vectorised loops of the frame (the sines
# and cosines of a frame, the colours of a present) use two doubles or four
# pixels at a time: a few per cent more frames a second.
add_compile_options(-msimd128)
add_compile_options(-mnontrapping-fptoint -msign-ext)
set(SPIRAL_WITH_SDL OFF CACHE BOOL "" FORCE)
set(SPIRAL_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(SPIRAL_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# The JavaScript end of the backend's waits, one for each way of running.
set(SPIRAL_WEB_WORKER_LIBRARY "${PROJECT_SOURCE_DIR}/platform/web/page_worker.js")
set(SPIRAL_WEB_ASYNC_LIBRARY "${PROJECT_SOURCE_DIR}/platform/web/page_async.js")

# spiral_web_page(TARGET): links TARGET as the page's module for a worker,
# TARGET.js and TARGET.wasm, which web/worker.js instantiates with
# createSpiral(); and the same program again as TARGET_async, TARGET-async.js
# and TARGET-async.wasm, for the page itself, which web/page.js loads only
# where no worker can run it.
function(spiral_web_page target)
  set(common -sMODULARIZE=1 -sEXPORT_NAME=createSpiral -sEXIT_RUNTIME=0)
  set_target_properties(${target} PROPERTIES SUFFIX ".js"
                        LINK_DEPENDS "${SPIRAL_WEB_WORKER_LIBRARY}")
  target_link_options(${target} PRIVATE ${common} -sENVIRONMENT=worker
                      "SHELL:--js-library ${SPIRAL_WEB_WORKER_LIBRARY}")

  get_target_property(sources ${target} SOURCES)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  add_executable(${target}_async ${sources})
  target_link_libraries(${target}_async PRIVATE ${libraries})
  spiral_target(${target}_async)
  set_target_properties(${target}_async PROPERTIES OUTPUT_NAME "${target}-async" SUFFIX ".js"
                        LINK_DEPENDS "${SPIRAL_WEB_ASYNC_LIBRARY}")
  target_link_options(${target}_async PRIVATE ${common} -sENVIRONMENT=web
                      -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
                      -sASYNCIFY_IMPORTS=spiral_page_sleep,spiral_page_yield
                      "SHELL:--js-library ${SPIRAL_WEB_ASYNC_LIBRARY}")
endfunction()
