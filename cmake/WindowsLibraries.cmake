# libpng and giflib for the Windows program, built as static libraries from
# Debian's source packages, which scripts/deps.sh --windows fetches and
# unpacks (Debian's patches applied) into SPIRAL_WINDOWS_SOURCES. zlib is
# Debian's own build for MinGW-w64 (libz-mingw-w64-dev). The targets have
# the names find_package gives them elsewhere: PNG::PNG and GIF::GIF.
set(SPIRAL_WINDOWS_SOURCES "${PROJECT_SOURCE_DIR}/build-win/sources" CACHE PATH
    "Where scripts/deps.sh --windows unpacked libpng's and giflib's sources")
set(png_dir "${SPIRAL_WINDOWS_SOURCES}/libpng1.6")
set(gif_dir "${SPIRAL_WINDOWS_SOURCES}/giflib")
foreach(dir IN ITEMS "${png_dir}" "${gif_dir}")
  if(NOT EXISTS "${dir}")
    message(FATAL_ERROR "${dir} is missing: run scripts/deps.sh --windows, which fetches the "
                        "sources of libpng and giflib, or set SPIRAL_WINDOWS_SOURCES")
  endif()
endforeach()

# libpng with its default configuration (the prebuilt pnglibconf.h that its
# own builds start from), without the processor-specific filters, which a
# PNG writer does not use.
set(png_config "${CMAKE_BINARY_DIR}/libpng-config")
configure_file("${png_dir}/scripts/pnglibconf.h.prebuilt" "${png_config}/pnglibconf.h" COPYONLY)
add_library(spiral_libpng STATIC
  "${png_dir}/png.c" "${png_dir}/pngerror.c" "${png_dir}/pngget.c" "${png_dir}/pngmem.c"
  "${png_dir}/pngpread.c" "${png_dir}/pngread.c" "${png_dir}/pngrio.c" "${png_dir}/pngrtran.c"
  "${png_dir}/pngrutil.c" "${png_dir}/pngset.c" "${png_dir}/pngtrans.c" "${png_dir}/pngwio.c"
  "${png_dir}/pngwrite.c" "${png_dir}/pngwtran.c" "${png_dir}/pngwutil.c")
target_include_directories(spiral_libpng SYSTEM PUBLIC "${png_dir}" "${png_config}")
target_compile_definitions(spiral_libpng PRIVATE PNG_INTEL_SSE_OPT=0)
target_link_libraries(spiral_libpng PUBLIC ZLIB::ZLIB)
add_library(PNG::PNG ALIAS spiral_libpng)

add_library(spiral_giflib STATIC
  "${gif_dir}/dgif_lib.c" "${gif_dir}/egif_lib.c" "${gif_dir}/gifalloc.c" "${gif_dir}/gif_err.c"
  "${gif_dir}/gif_font.c" "${gif_dir}/gif_hash.c" "${gif_dir}/openbsd-reallocarray.c"
  "${gif_dir}/quantize.c")
target_include_directories(spiral_giflib SYSTEM PUBLIC "${gif_dir}")
add_library(GIF::GIF ALIAS spiral_giflib)
