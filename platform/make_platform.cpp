// The one place where the build's kind of platform is chosen.
#include "platform/platform.h"

#if SPIRAL_WITH_WEB
#include "platform/web/page_platform.h"
#else
#include "platform/headless/headless_backend.h"
#include "platform/headless/no_display_backend.h"
#include "platform/native/native_platform.h"
#if SPIRAL_WITH_SDL
#include "platform/sdl/sdl_backend.h"
#endif
#if SPIRAL_WITH_WIN32
#include "platform/win32/win32_backend.h"
#endif
#endif

namespace spiral {

std::unique_ptr<Platform> MakePlatform() {
#if SPIRAL_WITH_WEB
  return std::make_unique<PagePlatform>();
#else
  return std::make_unique<NativePlatform>([](const RunConfig& config) -> std::unique_ptr<Backend> {
    if (config.headless) return std::make_unique<HeadlessBackend>();
#if SPIRAL_WITH_WIN32
    return std::make_unique<Win32Backend>(
        Win32Config{config.scale, config.fullscreen, config.into_root || config.into_window != 0});
#elif SPIRAL_WITH_SDL
    return std::make_unique<SdlBackend>(
        SdlConfig{config.scale, config.fullscreen, config.into_root, config.into_window});
#else
    // A build without a window backend ends as a run without a display
    // does, with a message that says to use --headless.
    return std::make_unique<NoDisplayBackend>();
#endif
  });
#endif
}

}  // namespace spiral
