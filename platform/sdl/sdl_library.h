// SDL is loaded when a window is first asked for, not linked: a run
// without one (headless, or a failed start) does not pay for loading the
// library and the fifty or so it needs, which costs more than the whole
// start of the program otherwise. Each SDL function the window backend
// calls is a pointer of the same name in namespace spiral, set from the
// library, so that the calls read as plain SDL calls.
#pragma once

#include <SDL.h>

#include <string>

#define SPIRAL_SDL_FUNCTIONS(X)         \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_CreateRenderer)                 \
  X(SDL_CreateTexture)                  \
  X(SDL_CreateThread)                   \
  X(SDL_CreateWindow)                   \
  X(SDL_CreateWindowFrom)               \
  X(SDL_DestroyRenderer)                \
  X(SDL_DestroyTexture)                 \
  X(SDL_DestroyWindow)                  \
  X(SDL_DetachThread)                   \
  X(SDL_FillRect)                       \
  X(SDL_FreeSurface)                    \
  X(SDL_GetCurrentDisplayMode)          \
  X(SDL_GetCurrentVideoDriver)          \
  X(SDL_GetDisplayBounds)               \
  X(SDL_GetDisplayUsableBounds)         \
  X(SDL_GetError)                       \
  X(SDL_GetNumVideoDisplays)            \
  X(SDL_GetQueuedAudioSize)             \
  X(SDL_GetRendererOutputSize)          \
  X(SDL_GetWindowDisplayIndex)          \
  X(SDL_GetWindowFlags)                 \
  X(SDL_GetWindowPixelFormat)           \
  X(SDL_GetWindowSize)                  \
  X(SDL_GetWindowSurface)               \
  X(SDL_Init)                           \
  X(SDL_InitSubSystem)                  \
  X(SDL_LockSurface)                    \
  X(SDL_LockTexture)                    \
  X(SDL_OpenAudioDevice)                \
  X(SDL_PauseAudioDevice)               \
  X(SDL_PeepEvents)                     \
  X(SDL_PollEvent)                      \
  X(SDL_PumpEvents)                     \
  X(SDL_PushEvent)                      \
  X(SDL_QueueAudio)                     \
  X(SDL_Quit)                           \
  X(SDL_QuitSubSystem)                  \
  X(SDL_RegisterEvents)                 \
  X(SDL_RenderClear)                    \
  X(SDL_RenderCopy)                     \
  X(SDL_RenderPresent)                  \
  X(SDL_SetHint)                        \
  X(SDL_SetHintWithPriority)            \
  X(SDL_SetRenderDrawColor)             \
  X(SDL_SetTextureBlendMode)            \
  X(SDL_SetTextureScaleMode)            \
  X(SDL_SetWindowFullscreen)            \
  X(SDL_SetWindowIcon)                  \
  X(SDL_SetWindowSize)                  \
  X(SDL_SetWindowTitle)                 \
  X(SDL_ShowCursor)                     \
  X(SDL_StopTextInput)                  \
  X(SDL_UnlockSurface)                  \
  X(SDL_UnlockTexture)                  \
  X(SDL_UpdateWindowSurface)            \
  X(SDL_UpdateWindowSurfaceRects)       \
  X(SDL_UpperBlitScaled)                \
  X(SDL_WaitEventTimeout)               \
  X(SDL_WaitThread)

namespace spiral {

// NOLINTNEXTLINE(bugprone-macro-parentheses): a declarator, not an expression
#define SPIRAL_SDL_POINTER(name) extern decltype(&::name) name;
SPIRAL_SDL_FUNCTIONS(SPIRAL_SDL_POINTER)
#undef SPIRAL_SDL_POINTER

// SDL_GetWindowWMInfo, whose header brings in Xlib's (x11_connection.cpp
// calls it); nullptr if the library has none.
extern void* sdl_get_window_wm_info;

// Loads SDL once; false, with why, when the library or a function of it
// is missing. Any thread.
bool LoadSdl(std::string* why);

}  // namespace spiral
