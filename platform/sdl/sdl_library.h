// The functions of SDL the window backend calls, found in libSDL2 when a window or a tone is
// first needed: a program that never shows a window (a headless run) never maps SDL, nor the
// display and sound libraries SDL brings with it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/posix/shared_library.h"

namespace pw::platform::sdl {

// clang-format off
#define PW_SDL_FUNCTIONS(X)                                                                        \
  X(SDL_SetHint)                                                                                   \
  X(SDL_InitSubSystem)                                                                             \
  X(SDL_QuitSubSystem) X(SDL_Quit) X(SDL_GetError) X(SDL_getenv) X(SDL_GetCurrentVideoDriver)      \
      X(SDL_GetDisplayUsableBounds) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GetWindowSize)  \
          X(SDL_SetWindowFullscreen) X(SDL_GetWindowSurface) X(SDL_UpdateWindowSurface)            \
              X(SDL_UpdateWindowSurfaceRects) X(SDL_LockSurface) X(SDL_UnlockSurface)              \
                  X(SDL_FillRect) X(SDL_ConvertPixels) X(SDL_CreateRenderer)                       \
                      X(SDL_DestroyRenderer) X(SDL_GetRendererOutputSize)                          \
                          X(SDL_SetRenderDrawColor) X(SDL_RenderClear) X(SDL_RenderCopy)           \
                              X(SDL_RenderPresent) X(SDL_CreateTexture) X(SDL_DestroyTexture)      \
                                  X(SDL_SetTextureScaleMode) X(SDL_LockTexture)                    \
                                      X(SDL_UnlockTexture) X(SDL_StartTextInput) X(SDL_ShowCursor) \
                                          X(SDL_PollEvent) X(SDL_WaitEvent)                        \
                                              X(SDL_WaitEventTimeout) X(SDL_OpenAudioDevice)       \
                                                  X(SDL_CloseAudioDevice) X(SDL_PauseAudioDevice)  \
                                                      X(SDL_QueueAudio) X(SDL_ClearQueuedAudio)    \
                                                          X(SDL_GetQueuedAudioSize)                \
  X(SDL_PumpEvents) X(SDL_GetWindowPosition) X(SDL_GetNumVideoDisplays) X(SDL_GetDisplayBounds)    \
  X(SDL_CreateRGBSurfaceFrom) X(SDL_FreeSurface) X(SDL_SetWindowIcon) X(SDL_SetWindowPosition)     \
  X(SDL_GetWindowFlags) X(SDL_RestoreWindow) X(SDL_RaiseWindow) X(SDL_RegisterEvents)              \
      X(SDL_PushEvent)
// clang-format on

struct SdlApi {
  PW_SDL_FUNCTIONS(PW_LIBRARY_ENTRY)
};

// The SDL 2 of the system; null, with the reason in the dynamic loader's words, when it is
// missing or lacks a function.
inline std::unique_ptr<SdlApi> LoadSdl(std::string& why) {
  return LoadLibraryApi<SdlApi>(
      "libSDL2-2.0.so.0", why, [](const SharedLibrary& library, SdlApi& api, std::string& missing) {
        return PW_SDL_FUNCTIONS(PW_LIBRARY_FIND) true;
      });
}

}  // namespace pw::platform::sdl
