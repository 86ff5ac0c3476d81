#include "platform/sdl/sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace spiral {

// NOLINTNEXTLINE(bugprone-macro-parentheses): a declarator, not an expression
#define SPIRAL_SDL_POINTER(name) decltype(&::name) name = nullptr;
SPIRAL_SDL_FUNCTIONS(SPIRAL_SDL_POINTER)
#undef SPIRAL_SDL_POINTER

void* sdl_get_window_wm_info = nullptr;

namespace {

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

}  // namespace

bool LoadSdl(std::string* why) {
  static std::mutex mutex;
  static bool loaded = false;
  static std::string error;
  std::lock_guard<std::mutex> lock(mutex);
  if (!loaded && error.empty()) {
    // Lazily bound: the libraries SDL needs have thousands of functions it
    // may never call, and binding them all takes a good part of the load.
    void* library = dlopen(kSdlLibrary, RTLD_LAZY | RTLD_LOCAL);
    const char* failed = nullptr;
    if (!library) {
      const char* said = dlerror();
      error = std::string("cannot load ") + kSdlLibrary + (said ? std::string(": ") + said : "");
    } else {
#define SPIRAL_SDL_RESOLVE(name)                                    \
  (name) = reinterpret_cast<decltype(name)>(dlsym(library, #name)); \
  if (!(name) && !failed) failed = #name;
      SPIRAL_SDL_FUNCTIONS(SPIRAL_SDL_RESOLVE)
#undef SPIRAL_SDL_RESOLVE
      if (failed)
        error = std::string(kSdlLibrary) + " has no " + failed;
      else
        loaded = true;  // kept loaded for the rest of the process
      sdl_get_window_wm_info = dlsym(library, "SDL_GetWindowWMInfo");
    }
  }
  if (!loaded && why) *why = error;
  return loaded;
}

}  // namespace spiral
