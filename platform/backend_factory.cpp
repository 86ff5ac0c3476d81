/*
 * Chooses the display backend of a run: headless is decided at run time, everything else by the
 * build's macros.
 */
#include "platform/backend_factory.h"

#include "platform/headless/headless_backend.h"
#include "platform/headless/no_display_backend.h"
#if defined(SPIRAL_WITH_SDL)
#include "platform/sdl/sdl_backend.h"
#endif
#if defined(SPIRAL_WITH_WEB)
#include "platform/web/web_backend.h"
#endif

namespace spiral {
std::unique_ptr<Backend> MakeBackend(const BackendConfig& config) {
  if (config.headless) return std::make_unique<HeadlessBackend>();
#if defined(SPIRAL_WITH_SDL)
  // SDL wins if both macros are defined; scale and fullscreen reach no other backend.
  return std::make_unique<SdlBackend>(SdlConfig{config.scale, config.fullscreen});
#elif defined(SPIRAL_WITH_WEB)
  return std::make_unique<WebBackend>();
#else
  return std::make_unique<NoDisplayBackend>();
#endif
}

}  // namespace spiral
